#pragma once
// Forward declarations of the RON library's types.

namespace vornhall::ron {

struct Error;
struct Extensions;
struct ReaderOptions;
class Reader;
struct WriterOptions;
class Writer;
struct Value;
enum class UnknownFields;
template <typename T>
struct Field;
template <typename T>
struct RecordDesc;
struct VariantInfo;
template <typename E>
struct VariantCase;
template <typename E>
struct EnumDesc;

}  // namespace vornhall::ron
