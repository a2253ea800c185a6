/*
 * Hands call, mail and link requests to the opener callback as links, and turns text messages into
 * files for the spool. Without an opener the link methods answer false. True from the SMS methods
 * means that the file was placed in the outbox, not that the message was sent.
 */
#include "platform/MessagingService.h"

#include "platform/linux/ShellFrame.h"

#include <algorithm>
#include <cctype>
#include <cstdio>

namespace korvel::platform {

namespace {

bool equalsFolded(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

}  // namespace

MessagingService::MessagingService(MessageSpool spool, std::string_view transport, LinkOpener opener)
    : spool_(std::move(spool)), field_(fieldOf(transport)), opener_(std::move(opener)) {}

// "+49 (0)30-12" becomes "+4903012"; a plus sign is kept only as the very first character.
std::string MessagingService::dialNumber(std::string_view number) {
    std::string digits;
    if (!number.empty() && number[0] == '+') {
        digits += '+';
    }
    for (char c : number) {
        if (c >= '0' && c <= '9') {
            digits += c;
        }
    }
    return digits;
}

// Text other than "body", whose case does not matter, selects the subject.
MessagingService::Field MessagingService::fieldOf(std::string_view transport) {
    return equalsFolded(transport, "body") ? Field::Body : Field::Subject;
}

bool MessagingService::dial(std::string_view number) {
    return opener_ && opener_("tel:" + dialNumber(number));
}

bool MessagingService::sendEmail(std::string_view address) {
    return opener_ && opener_("mailto:" + std::string(address));
}

bool MessagingService::openUrl(std::string_view link) {
    return opener_ && opener_(std::string(link));
}

bool MessagingService::writeMessage(SpoolFile file, std::string& error) {
    if (!spool_.writeOutbox(file, error)) {
        std::fprintf(stderr, "messaging: %s\n", error.c_str());
        return false;
    }
    return true;
}

bool MessagingService::composeSms(std::string_view text) {
    // The file carries no recipient, only the field meant for the text.
    SpoolFile file{{{"Compose", "SMS"}, {"Field", field_ == Field::Body ? "body" : "subject"}}, std::string(text)};
    std::string error;
    return writeMessage(std::move(file), error);
}

bool MessagingService::sendSms(std::string_view number, std::string_view text, std::string& error) {
    const std::string to = dialNumber(number);
    // dialNumber keeps a leading plus sign even when no digits follow, so "+" alone has to be
    // refused too.
    if (to.empty() || to == "+") {
        error = "no number to send to";
        return false;
    }
    return writeMessage(SpoolFile{{{"To", to}, {"Transport", "SMS"}}, std::string(text)}, error);
}

bool MessagingService::importReceivedMessages(
    const std::function<bool(const std::string& sender, const std::string& text)>& accept) {
    // Capturing accept by reference is enough because importMessages makes its calls before it
    // returns. The answer of accept decides whether the message's file is deleted.
    return spool_.importMessages(
        [&accept](const SpoolMessage& message) { return accept(senderAddress(message.sender), message.text); });
}

bool MessagingService::isSmsAvailable() const {
    return spool_.outboxWritable();
}

bool MessagingService::compose(std::string_view, std::string_view text) {
    return composeSms(text);
}

}  // namespace korvel::platform
