#include "content/VoiceProducts.h"

#include "storage/DBManager.h"
#include "storage/SqlStatement.h"

#include <sqlite3.h>

namespace korvel {
namespace {

constexpr const char* kTable = "voice_products";

}  // namespace

// The table is made with the first record, so a database that never got a
// voice from the store stays as its schema made it.
bool VoiceProducts::keep(const VoiceProduct& product) {
    if (product.fileName.empty() || product.productId == 0 ||
        database_.directQuery("CREATE TABLE IF NOT EXISTS voice_products "
                              "(file_name TEXT PRIMARY KEY, product_id INTEGER, product_name TEXT);") != SQLITE_OK) {
        return false;
    }
    SqlStatement insert(database_, "INSERT OR REPLACE INTO voice_products VALUES (?1, ?2, ?3);");
    insert.bind({product.fileName, product.productId, product.productName});
    return insert.execute() == SQLITE_OK;
}

std::vector<VoiceProduct> VoiceProducts::all() {
    std::vector<VoiceProduct> products;
    if (!database_.tableExists(kTable)) {
        return products;
    }
    SqlStatement rows(database_, "SELECT file_name, product_id, product_name FROM voice_products ORDER BY file_name;");
    while (rows.next()) {
        products.push_back({rows.text(0), static_cast<uint32_t>(rows.integer(1)), rows.text(2)});
    }
    return products;
}

}  // namespace korvel
