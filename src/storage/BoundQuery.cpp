/*
 * Wraps one SQLite statement from preparation to finalisation. Values are bound first, then next
 * or run steps through the rows, and the column getters read the current one. The first error
 * stays in result_ and stops further stepping until reset, so binds can be chained and the outcome
 * checked once at the end. Prepare and step results also go to the database, which watches them
 * for a full disk.
 */
#include "storage/BoundQuery.h"

#include <sqlite3.h>

#include "storage/DBManager.h"

namespace korvel {

BoundQuery::BoundQuery(DBManager& database, std::string_view sql) : database_(database) {
    if (database.handle() == nullptr) {
        prepared_ = result_ = SQLITE_MISUSE;
        return;
    }
    prepared_ = sqlite3_prepare_v2(database.handle(), sql.data(), static_cast<int>(sql.size()), &stmt_, nullptr);
    database.noteStepResult(prepared_);
    // SQL holding just blanks or comments prepares with SQLITE_OK but yields no statement; it is
    // turned into SQLITE_MISUSE so that result() does not report success.
    if (prepared_ != SQLITE_OK || stmt_ == nullptr) {
        sqlite3_finalize(stmt_);
        stmt_ = nullptr;
        prepared_ = prepared_ == SQLITE_OK ? SQLITE_MISUSE : prepared_;
    }
    result_ = prepared_;
}

// Must happen before the database closes: sqlite3_close refuses while a statement is still open.
BoundQuery::~BoundQuery() {
    sqlite3_finalize(stmt_);
}

void BoundQuery::keep(int rc) {
    if (rc != SQLITE_OK && result_ == SQLITE_OK) {
        result_ = rc;
    }
}

BoundQuery& BoundQuery::bind(int index, int64_t value) {
    if (stmt_ != nullptr) keep(sqlite3_bind_int64(stmt_, index, value));
    return *this;
}

BoundQuery& BoundQuery::bind(int index, double value) {
    if (stmt_ != nullptr) keep(sqlite3_bind_double(stmt_, index, value));
    return *this;
}

BoundQuery& BoundQuery::bind(int index, std::string_view text) {
    if (stmt_ != nullptr) {
        // SQLITE_TRANSIENT makes SQLite copy the text, so the caller's buffer may go away before
        // the statement runs.
        keep(sqlite3_bind_text(stmt_, index, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT));
    }
    return *this;
}

BoundQuery& BoundQuery::bindNull(int index) {
    if (stmt_ != nullptr) keep(sqlite3_bind_null(stmt_, index));
    return *this;
}

BoundQuery& BoundQuery::bindValues(const std::vector<BoundValue>& values) {
    int index = 0;
    for (const BoundValue& value : values) {
        ++index;
        std::visit([&](const auto& v) { bindOne(index, v); }, value);
    }
    return *this;
}

bool BoundQuery::next() {
    if (stmt_ == nullptr || result_ != SQLITE_OK) {
        return false;
    }
    const int rc = sqlite3_step(stmt_);
    if (rc == SQLITE_ROW) {
        return true;
    }
    database_.noteStepResult(rc);
    // The normal end is stored as SQLITE_OK, so callers should stop at the first false: another
    // call would step the finished statement again.
    result_ = rc == SQLITE_DONE ? SQLITE_OK : rc;
    return false;
}

int BoundQuery::run() {
    while (next()) {}
    return result_;
}

// Clears bind and step errors too, but a statement that failed to prepare keeps its error.
void BoundQuery::reset() {
    if (stmt_ == nullptr) return;
    sqlite3_reset(stmt_);
    sqlite3_clear_bindings(stmt_);
    result_ = SQLITE_OK;
}

bool BoundQuery::isNull(int column) const {
    return stmt_ == nullptr || sqlite3_column_type(stmt_, column) == SQLITE_NULL;
}

int64_t BoundQuery::columnInt(int column) const {
    return stmt_ != nullptr ? sqlite3_column_int64(stmt_, column) : 0;
}

double BoundQuery::columnDouble(int column) const {
    return stmt_ != nullptr ? sqlite3_column_double(stmt_, column) : 0.0;
}

std::string BoundQuery::columnText(int column) const {
    const unsigned char* text = stmt_ != nullptr ? sqlite3_column_text(stmt_, column) : nullptr;
    // NULL becomes an empty string, so use isNull to tell them apart; the text ends at its first
    // zero byte.
    return text != nullptr ? std::string(reinterpret_cast<const char*>(text)) : std::string();
}

}  // namespace korvel
