/*
 * Looks up store texts with a built-in fallback and wraps option panes so that callers receive
 * only the numeric answer.
 */
#include "screens/store/StorePanes.h"

#include "core/text/LanguageTable.h"
#include "screens/store/StoreHost.h"
#include "ui/DialogStack.h"
#include "ui/panes/OptionPane.h"

namespace korvel {

namespace {

constexpr int kButtonsOk = 1;
constexpr int kButtonsYesNo = 2;

}  // namespace

uint16_t storeLanguageId() {
    // Keeps the low 16 bits: 0x10409 becomes 0x0409.
    return static_cast<uint16_t>(LanguageTable::global().language() & 0xFFFF);
}

std::string storeText(int id, const char* fallback) {
    const std::string text = presentString(id, 6);
    // A missing text can come back empty or as the table's own marker; both lead to the fallback.
    return text.empty() || text == LanguageTable::kMissingText ? fallback : text;
}

std::string programName(StoreHost& host) {
    const std::string name = host.applicationName();
    return name.empty() ? "Korvel" : name;
}

void showStorePane(DialogStack& stack, bool question, int id, const char* fallback, const std::string& first,
                   std::function<void(int)> answered) {
    const std::string format = storeText(id, fallback);
    stack.show(new OptionPane(stack, question ? kButtonsYesNo : kButtonsOk, format.c_str(),
                              [answered = std::move(answered)](UIDialog*, int result) {
                                  // Calling an empty std::function throws, so a caller may pass
                                  // none when it does not need the answer.
                                  if (answered) {
                                      answered(result);
                                  }
                              },
                              {first.c_str(), "<br><br>"}));
}

}  // namespace korvel
