// The texts, messages and questions the store, voice list and update
// screens share: language texts with their built-in wording, and option
// panes whose answer comes back as a command.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace korvel {

class DialogStack;
class StoreHost;

// The current language's id as the store's requests carry it.
uint16_t storeLanguageId();

// Language text `id` of the messages, `fallback` when the table lacks it.
std::string storeText(int id, const char* fallback);

// The program's name as the questions show it: "Korvel" when it has none.
std::string programName(StoreHost& host);

// Shows text `id` (or `fallback`) formatted with `first` and "<br><br>", with
// one OK button (`question` false) or Yes and No; the answer (16, 17, 18)
// goes to `answered`.
void showStorePane(DialogStack& stack, bool question, int id, const char* fallback, const std::string& first,
                   std::function<void(int)> answered);

}  // namespace korvel
