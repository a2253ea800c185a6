// One prepared statement with bound values on a DBManager's handle. It holds
// the handle's lock from preparation to destruction, so its rows are read
// without another thread's statement in between, and no text it carries is
// ever formatted into SQL.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <mutex>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

struct sqlite3_stmt;

namespace korvel {

class DBManager;

// A value bound to one "?" of a statement: NULL, a whole number, a real
// number or a text. It owns its text, so a list of values can be assembled
// before the statement that binds them.
class SqlValue {
public:
    SqlValue() = default;
    SqlValue(std::nullptr_t) {}
    SqlValue(int value) : value_(int64_t(value)) {}
    SqlValue(unsigned value) : value_(int64_t(value)) {}
    SqlValue(long value) : value_(int64_t(value)) {}
    SqlValue(long long value) : value_(int64_t(value)) {}
    SqlValue(unsigned long value) : value_(int64_t(value)) {}
    SqlValue(double value) : value_(value) {}
    SqlValue(const char* value) : value_(std::string(value != nullptr ? value : "")) {}
    SqlValue(std::string_view value) : value_(std::string(value)) {}
    SqlValue(std::string value) : value_(std::move(value)) {}

    const std::variant<std::monostate, int64_t, double, std::string>& value() const { return value_; }

private:
    std::variant<std::monostate, int64_t, double, std::string> value_;
};

class SqlStatement {
public:
    // Prepares the first statement of sql; ok() tells whether that worked
    // (a closed database or an SQL error leave it unprepared).
    SqlStatement(DBManager& database, std::string_view sql);
    // Prepares and binds the values to the parameters 1, 2, ... in order.
    SqlStatement(DBManager& database, std::string_view sql, std::initializer_list<SqlValue> values);
    ~SqlStatement();
    SqlStatement(const SqlStatement&) = delete;
    SqlStatement& operator=(const SqlStatement&) = delete;

    bool ok() const { return stmt_ != nullptr && rc_ == 0; }
    // The first failure code (0 while none).
    int status() const { return rc_; }

    // Binds the values to the parameters from the first on.
    bool bind(std::initializer_list<SqlValue> values);
    bool bind(const std::vector<SqlValue>& values);
    bool bind(int parameter, const SqlValue& value);
    // Clears the bindings and an earlier failure of a step: the statement
    // runs again from its start.
    void reset();

    // Moves to the next row: true while there is one. A failure ends the
    // rows and shows in status().
    bool next();
    // Runs the statement to its end: 0 (SQLITE_OK) or the failure code.
    int execute();

    int columns() const;
    bool isNull(int column) const;
    int64_t integer(int column) const;
    double real(int column) const;
    std::string text(int column) const;

private:
    bool bindFrom(const SqlValue* first, const SqlValue* last);

    std::unique_lock<std::recursive_mutex> lock_;
    DBManager& database_;
    std::string sql_;
    sqlite3_stmt* stmt_ = nullptr;
    int rc_ = 0;
};

// Runs one statement with bound values: 0 or the SQLite failure code.
int executeBound(DBManager& database, std::string_view sql, std::initializer_list<SqlValue> values = {});

// The first column of the first row as a number; fallback when there is no
// row, the cell is NULL or the statement fails.
int64_t queryBoundInt(DBManager& database, std::string_view sql, std::initializer_list<SqlValue> values,
                      int64_t fallback = 0);

// The first column of the first row as a text; false when there is no row or
// the statement fails (a NULL cell gives an empty text).
bool queryBoundText(DBManager& database, std::string_view sql, std::initializer_list<SqlValue> values,
                    std::string& out);

// A transaction held with the handle's lock for the owner's lifetime. When
// the handle already is in a transaction (an outer unit of work on this
// thread), it joins that one: it neither begins nor ends it. Destroyed
// without commit(), it rolls back what it began.
class SqlTransaction {
public:
    explicit SqlTransaction(DBManager& database);
    ~SqlTransaction();
    SqlTransaction(const SqlTransaction&) = delete;
    SqlTransaction& operator=(const SqlTransaction&) = delete;

    // Whether the transaction began (or was joined).
    bool active() const { return began_ || joined_; }
    // Commits what it began: 0 or the failure code (after which everything
    // is rolled back). A joined transaction answers 0 and leaves the outer
    // one to its owner.
    int commit();
    void rollback();

private:
    std::unique_lock<std::recursive_mutex> lock_;
    DBManager& database_;
    bool began_ = false;
    bool joined_ = false;
};

}  // namespace korvel
