/*
 * Turns XML text into category or product records and hands them to a sink. The reader gets its
 * calls from readAnswer: start opens a record, attribute and cdata fill it, and close moves it
 * out, leaving the slot empty. Text or a closing tag without an open record therefore changes
 * nothing.
 */
#include "content/StoreRecords.h"

#include "content/AnswerReader.h"

namespace korvel {

namespace {

class StoreRecordReader : public AnswerHandler {
public:
    StoreRecordReader(bool detail, StoreRecordSink& sink) : detail_(detail), sink_(sink) {}

    void start(const std::string& name) {
        // Names the tag whose attributes come next, so that those of a nested tag such as
        // "product-name" do not land on the open record.
        current_ = name;
        if (name == "category") {
            category_ = std::make_unique<StoreCategory>();
            category_->kind = StoreCategory::kCategory;
        } else if (name == "product") {
            product_ = std::make_unique<StoreProduct>();
        } else if (name == "product-name" && product_) {
            inName_ = true;
        }
    }

    void attribute(const std::string& name, const std::string& value) {
        StoreCategory* record = nullptr;
        if (current_ == "category") {
            record = category_.get();
        } else if (current_ == "product") {
            record = product_.get();
        }
        if (record == nullptr) {
            return;
        }
        if (name == "id") {
            record->id = static_cast<uint32_t>(answerNumber(value, record->id, UINT32_MAX));
        } else if (name == "icon_id") {
            record->iconId = value;
        } else if (name == "channel" && record == product_.get()) {
            // record is not null here, so the comparison above holds only for a product; a
            // category's channel is ignored.
            product_->channel = value;
        }
    }

    void cdata(const std::string& value) {
        if (category_) {
            // Each CDATA replaces the one before it, so the last of several stays.
            category_->name = value;
        } else if (product_ && (!detail_ || inName_)) {
            product_->name = value;
        } else if (product_) {
            product_->description = value;
        }
    }

    void close(const std::string& name) {
        current_.clear();
        if (name == "category" && category_) {
            hand(std::move(category_));
        } else if (name == "product" && product_) {
            hand(std::move(product_));
            inName_ = false;
        } else if (name == "product-name") {
            inName_ = false;
        }
    }

private:
    // The parameter owns the record: what the sink does not move out through the reference is
    // deleted when this call ends.
    void hand(std::unique_ptr<StoreCategory> record) { sink_.onStoreRecord(record); }

    bool detail_;
    StoreRecordSink& sink_;
    std::unique_ptr<StoreCategory> category_;
    std::unique_ptr<StoreProduct> product_;
    std::string current_;
    bool inName_ = false;
};

}  // namespace

bool parseStoreRecords(std::string_view text, bool detail, StoreRecordSink& sink, const std::atomic<bool>* cancel) {
    XmlStringSource source(text.data(), text.size());
    StoreRecordReader records(detail, sink);
    // Records closed before an error or cancel have already reached the sink, so false does not
    // mean it received nothing.
    return readAnswer(source, records, cancel) == AnswerOutcome::Complete;
}

}  // namespace korvel
