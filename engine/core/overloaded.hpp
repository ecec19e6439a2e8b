#pragma once
// An overload set built from lambdas, for `std::visit` over a variant: every alternative gets
// the lambda that fits it, and an alternative no lambda takes does not compile.
//
//     std::visit(Overloaded{[](const Damage& d) { ... }, [](const Heal& h) { ... }}, event);

namespace vornhall {

/// The call operators of every lambda given, as one callable.
template <class... Fs>
struct Overloaded : Fs... {
    using Fs::operator()...;
};

}  // namespace vornhall
