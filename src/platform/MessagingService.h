// The program's door to the phone: dialling, e-mail, links, the message
// composer, sending a text message, and the location messages that wait in
// the inbox spool. The links go to the desktop's opener; composed and sent
// messages become outbox spool files for the phone companion, written from
// the text as it stands (never through a command line).
#pragma once

#include "platform/MessageComposer.h"
#include "platform/MessageSpool.h"

#include <functional>
#include <string>
#include <string_view>

namespace korvel::platform {

class MessagingService : public MessageComposer {
public:
    // Opens a "tel:", "mailto:" or other link; false when nothing opened it.
    using LinkOpener = std::function<bool(const std::string& link)>;
    // Whether the text goes into the message body ("SMSTransport" "body",
    // any case) or its subject.
    enum class Field { Subject, Body };

    // `transport` is the device profile's "SMSTransport".
    MessagingService(MessageSpool spool, std::string_view transport, LinkOpener opener);

    // The digits of a number, with a "+" when it is its first character.
    static std::string dialNumber(std::string_view number);
    static Field fieldOf(std::string_view transport);

    bool dial(std::string_view number);
    bool sendEmail(std::string_view address);
    bool openUrl(std::string_view link);
    // Hands the text to the phone's composer through the outbox.
    bool composeSms(std::string_view text);
    // Writes the message into the outbox; false with the reason when it was
    // not written (then nothing was sent).
    bool sendSms(std::string_view number, std::string_view text, std::string& error);
    // Hands the waiting messages (sender address, text) to `accept`; those
    // it accepts are deleted. True when all were accepted (or none waited).
    bool importReceivedMessages(const std::function<bool(const std::string& sender, const std::string& text)>& accept);
    // Messages can be sent: the outbox is there and writable.
    bool isSmsAvailable() const;

    // MessageComposer: the composer takes no recipient of ours.
    bool compose(std::string_view recipient, std::string_view text) override;

    const MessageSpool& spool() const { return spool_; }

private:
    bool writeMessage(SpoolFile file, std::string& error);

    MessageSpool spool_;
    Field field_;
    LinkOpener opener_;
};

}  // namespace korvel::platform
