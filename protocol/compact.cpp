#include "protocol/compact.hpp"

namespace vornhall::protocol::detail {
namespace {

/// One thread's encoder columns; `in_use` stays set when an encode was cut short.
struct ColumnPool {
    std::vector<Column> columns;
    bool in_use = false;
};

thread_local ColumnPool column_pool;
thread_local std::vector<Cursor> cursor_pool;

}  // namespace

Column* acquire_columns(std::size_t count) {
    if (column_pool.in_use) {
        // NOTE: an exception left values behind; start from empty columns again.
        for (Column& column : column_pool.columns) {
            column.values.clear();
            column.bytes.clear();
        }
    }
    if (column_pool.columns.size() < count) {
        column_pool.columns.resize(count);
    }
    column_pool.in_use = true;
    return column_pool.columns.data();
}

void release_columns() noexcept {
    column_pool.in_use = false;
}

Cursor* acquire_cursors(std::size_t count) {
    if (cursor_pool.size() < count) {
        cursor_pool.resize(count);
    }
    return cursor_pool.data();
}

}  // namespace vornhall::protocol::detail
