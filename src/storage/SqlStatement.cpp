/*
 * Runs SQL text with bound values on a DBManager's handle and groups such runs into transactions.
 * A statement is taken from those given back earlier or prepared anew, gets its values, is stepped
 * row by row and, if nothing failed, is given back on destruction. The first failure stays in rc_
 * and turns later binds and steps into no-ops until reset(), so a caller may check once at the
 * end. Both classes hold the recursive lock for their lifetime, so one thread can nest them.
 */
#include "storage/SqlStatement.h"

#include <sqlite3.h>

#include "storage/DBManager.h"

namespace korvel {

// lock_ is the first member: it is taken before the handle is looked at and released only after
// the destructor has given the statement back.
SqlStatement::SqlStatement(DBManager& database, std::string_view sql)
    : lock_(database.mutex()), database_(database), sql_(sql) {
    if (database.handle() == nullptr) {
        rc_ = SQLITE_MISUSE;
        return;
    }
    // A statement of the same text given back earlier is reused as it is:
    // the hot paths run the same few statements again and again.
    stmt_ = database.takeStatement(sql);
    if (stmt_ != nullptr) return;
    rc_ = sqlite3_prepare_v2(database.handle(), sql.data(), int(sql.size()), &stmt_, nullptr);
    database.noteStepResult(rc_);
    // SQLite answers OK here, so without this code execute() would report success though nothing
    // ran.
    if (rc_ == SQLITE_OK && stmt_ == nullptr) {
        rc_ = SQLITE_MISUSE;  // only blanks or a comment
    }
}

SqlStatement::SqlStatement(DBManager& database, std::string_view sql, std::initializer_list<SqlValue> values)
    : SqlStatement(database, sql) {
    bind(values);
}

SqlStatement::~SqlStatement() {
    if (stmt_ != nullptr && rc_ == SQLITE_OK) {
        database_.giveBackStatement(sql_, stmt_);
    } else {
        sqlite3_finalize(stmt_);
    }
}

bool SqlStatement::bind(int parameter, const SqlValue& value) {
    if (!ok()) {
        return false;
    }
    int rc = SQLITE_OK;
    const auto& v = value.value();
    if (const auto* number = std::get_if<int64_t>(&v)) {
        rc = sqlite3_bind_int64(stmt_, parameter, *number);
    } else if (const auto* real = std::get_if<double>(&v)) {
        rc = sqlite3_bind_double(stmt_, parameter, *real);
    } else if (const auto* text = std::get_if<std::string>(&v)) {
        // SQLITE_TRANSIENT makes SQLite copy the text: the bound values are often temporaries that
        // are gone before the first step.
        rc = sqlite3_bind_text(stmt_, parameter, text->data(), int(text->size()), SQLITE_TRANSIENT);
    } else {
        rc = sqlite3_bind_null(stmt_, parameter);
    }
    if (rc != SQLITE_OK) {
        rc_ = rc;
    }
    return rc == SQLITE_OK;
}

bool SqlStatement::bind(std::initializer_list<SqlValue> values) {
    return bindFrom(values.begin(), values.end());
}

bool SqlStatement::bind(const std::vector<SqlValue>& values) {
    return bindFrom(values.data(), values.data() + values.size());
}

bool SqlStatement::bindFrom(const SqlValue* first, const SqlValue* last) {
    int parameter = 1;
    for (; first != last; ++first) {
        if (!bind(parameter++, *first)) {
            return false;
        }
    }
    return true;
}

void SqlStatement::reset() {
    if (stmt_ != nullptr) {
        sqlite3_reset(stmt_);
        sqlite3_clear_bindings(stmt_);
        rc_ = SQLITE_OK;
    }
}

bool SqlStatement::next() {
    if (!ok()) {
        return false;
    }
    int rc = sqlite3_step(stmt_);
    if (rc == SQLITE_ROW) {
        return true;
    }
    database_.noteStepResult(rc);
    // The normal end is no failure, so rc_ stays 0 and execute() can return it as it is.
    if (rc != SQLITE_DONE) {
        rc_ = rc;
    }
    return false;
}

int SqlStatement::execute() {
    while (next()) {}
    return rc_;
}

int SqlStatement::columns() const {
    return stmt_ != nullptr ? sqlite3_column_count(stmt_) : 0;
}

bool SqlStatement::isNull(int column) const {
    return stmt_ == nullptr || sqlite3_column_type(stmt_, column) == SQLITE_NULL;
}

int64_t SqlStatement::integer(int column) const {
    return stmt_ != nullptr ? sqlite3_column_int64(stmt_, column) : 0;
}

double SqlStatement::real(int column) const {
    return stmt_ != nullptr ? sqlite3_column_double(stmt_, column) : 0;
}

std::string SqlStatement::text(int column) const {
    // The text is fetched before its size, since fetching may convert the cell and change its byte
    // count. The size also keeps embedded zero bytes.
    const unsigned char* text = stmt_ != nullptr ? sqlite3_column_text(stmt_, column) : nullptr;
    if (text == nullptr) {
        return {};
    }
    return std::string(reinterpret_cast<const char*>(text), size_t(sqlite3_column_bytes(stmt_, column)));
}

int executeBound(DBManager& database, std::string_view sql, std::initializer_list<SqlValue> values) {
    SqlStatement statement(database, sql, values);
    return statement.execute();
}

int64_t queryBoundInt(DBManager& database, std::string_view sql, std::initializer_list<SqlValue> values,
                      int64_t fallback) {
    SqlStatement statement(database, sql, values);
    // An aggregate such as MAX over no rows still gives one row with a NULL cell, which must lead
    // to the fallback too.
    if (!statement.next() || statement.isNull(0)) {
        return fallback;
    }
    return statement.integer(0);
}

bool queryBoundText(DBManager& database, std::string_view sql, std::initializer_list<SqlValue> values,
                    std::string& out) {
    out.clear();
    SqlStatement statement(database, sql, values);
    if (!statement.next()) {
        return false;
    }
    out = statement.text(0);
    return true;
}

SqlTransaction::SqlTransaction(DBManager& database) : lock_(database.mutex()), database_(database) {
    if (database.handle() == nullptr) {
        return;
    }
    // SQLite refuses a BEGIN inside a transaction, so an inner unit only notes that it joined.
    if (database.inTransaction()) {
        joined_ = true;
        return;
    }
    began_ = database.directQuery("BEGIN TRANSACTION;") == SQLITE_OK;
}

SqlTransaction::~SqlTransaction() {
    rollback();
}

int SqlTransaction::commit() {
    if (joined_) {
        joined_ = false;
        return SQLITE_OK;
    }
    if (!began_) {
        return SQLITE_MISUSE;
    }
    // A COMMIT can fail and leave the transaction open, so it is rolled back explicitly; clearing
    // began_ then keeps the destructor from ending it twice.
    int rc = database_.directQuery("COMMIT TRANSACTION;");
    if (rc != SQLITE_OK) {
        database_.directQuery("ROLLBACK TRANSACTION;");
    }
    began_ = false;
    return rc;
}

// For a joined transaction this undoes nothing: the inner writes stay until the outer owner
// commits or rolls back.
void SqlTransaction::rollback() {
    if (began_) {
        database_.directQuery("ROLLBACK TRANSACTION;");
        began_ = false;
    }
    joined_ = false;
}

}  // namespace korvel
