#pragma once
// Test support: gzip member bytes of a text, as a server sends a gzip-encoded body.

#include <string>
#include <string_view>

#include <zlib.h>

namespace vornhall::net::testing {

/// `plain` compressed as one gzip member (level 9).
inline std::string gzip_file_bytes(std::string_view plain) {
    z_stream zs{};
    deflateInit2(&zs, 9, Z_DEFLATED, 16 + MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
    std::string out(deflateBound(&zs, plain.size()) + 64, '\0');
    zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(plain.data()));
    zs.avail_in = static_cast<uInt>(plain.size());
    zs.next_out = reinterpret_cast<Bytef*>(out.data());
    zs.avail_out = static_cast<uInt>(out.size());
    deflate(&zs, Z_FINISH);
    out.resize(zs.total_out);
    deflateEnd(&zs);
    return out;
}

}  // namespace vornhall::net::testing
