#include "core/io/XmlElementWalk.h"

#include "core/io/XmlTokenizer.h"

namespace korvel {

bool walkXmlElements(std::string_view text,
                     const std::function<void(const std::string&, const std::string&, bool)>& visit) {
    XmlStringSource source(text.data(), text.size());
    XmlTokenizer tokenizer(&source);
    std::string element;
    std::string characterData;
    bool inCharacterData = false;
    for (;;) {
        switch (tokenizer.nextToken()) {
            case XmlToken::Error:
                return false;
            case XmlToken::EndOfInput:
                return true;
            case XmlToken::StartTag:
                element = tokenizer.tagName();
                break;
            case XmlToken::EndTag:
                element.clear();
                break;
            case XmlToken::Text:
                if (!element.empty()) {
                    visit(element, tokenizer.text(), false);
                }
                break;
            case XmlToken::CdataStart:
                characterData.clear();
                inCharacterData = true;
                break;
            case XmlToken::Chunk:
                if (inCharacterData) {
                    characterData.append(tokenizer.text(), static_cast<size_t>(tokenizer.textLength()));
                }
                break;
            case XmlToken::CdataEnd:
                inCharacterData = false;
                if (!element.empty() && !characterData.empty()) {
                    visit(element, characterData, true);
                }
                break;
            default:
                break;
        }
    }
}

}  // namespace korvel
