// Reader of a product list (the "products" element of the update service's
// answer to the content store): one update entry per listed file, voice,
// map or alert list, checked against the card and handed to a sink.
#pragma once

#include "content/RequestParameters.h"
#include "content/UpdateEntry.h"

#include <atomic>
#include <memory>
#include <string>
#include <string_view>

namespace korvel {

class ProductListContext {
public:
    virtual ~ProductListContext() = default;
    virtual const std::string& dataFolder() const = 0;
    virtual const RequestParameters& requestParameters() const = 0;
    // The folder holding an installed map file of this name, "" when none.
    virtual std::string installedMapFolder(const std::string& fileName) = 0;
    // The entry check without full verification.
    virtual void checkEntry(UpdateEntry& entry) = 0;
    // Takes the entry (true) or leaves it to be deleted (false).
    virtual bool onRecord(std::unique_ptr<UpdateEntry>& entry) = 0;
    virtual void onRefusedPath(const std::string& listed) = 0;
};

// True when the whole text was read without error or cancel.
bool parseProductList(std::string_view text, ProductListContext& context, const std::atomic<bool>* cancel);

}  // namespace korvel
