// One prepared statement of an open database with bound values: texts from
// outside the program go in as values, never as part of the SQL, so no
// text can end a literal, add a statement or be read as a column name.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

struct sqlite3_stmt;

namespace korvel {

class DBManager;

// A value to bind when a statement is assembled from parts.
using BoundValue = std::variant<int64_t, double, std::string>;

class BoundQuery {
public:
    // Prepares the statement; ok() tells whether it could (a closed
    // database or bad SQL leaves it failed, and every step answers the
    // error).
    BoundQuery(DBManager& database, std::string_view sql);
    ~BoundQuery();
    BoundQuery(const BoundQuery&) = delete;
    BoundQuery& operator=(const BoundQuery&) = delete;

    bool ok() const { return stmt_ != nullptr; }
    int prepareResult() const { return prepared_; }

    // Parameters count from 1, as in SQL ("?1" or the n-th "?").
    BoundQuery& bind(int index, int64_t value);
    BoundQuery& bind(int index, double value);
    BoundQuery& bind(int index, std::string_view text);
    BoundQuery& bindNull(int index);

    // Binds the values in order from parameter 1.
    BoundQuery& bindValues(const std::vector<BoundValue>& values);
    // Binds every argument in order from parameter 1.
    template <typename... Values>
    BoundQuery& bindAll(const Values&... values) {
        int index = 0;
        (bindOne(++index, values), ...);
        return *this;
    }

    // The next row: true while one is there. A failure ends the rows and
    // is kept in result().
    bool next();
    // Runs a statement that returns no rows to its end: SQLITE_OK (0) or
    // the error.
    int run();
    // Clears the bindings and the position for another run.
    void reset();
    int result() const { return result_; }

    bool isNull(int column) const;
    int64_t columnInt(int column) const;
    double columnDouble(int column) const;
    std::string columnText(int column) const;

private:
    void bindOne(int index, int64_t value) { bind(index, value); }
    void bindOne(int index, int value) { bind(index, static_cast<int64_t>(value)); }
    void bindOne(int index, uint32_t value) { bind(index, static_cast<int64_t>(value)); }
    void bindOne(int index, double value) { bind(index, value); }
    void bindOne(int index, std::string_view text) { bind(index, text); }
    void bindOne(int index, const std::string& text) { bind(index, std::string_view(text)); }
    void bindOne(int index, const char* text) { bind(index, std::string_view(text)); }
    void keep(int rc);

    DBManager& database_;
    sqlite3_stmt* stmt_ = nullptr;
    int prepared_ = 0;
    int result_ = 0;
};

}  // namespace korvel
