/*
 * Supplies the exception family's labels and type names. `what` forwards to the virtual `name`, so
 * it reports the most derived class's label. Each `className` demangles the dynamic type of
 * `*this`.
 */
#include "runtime/Exception.h"

#include <cxxabi.h>

#include <cstdlib>
#include <memory>
#include <typeinfo>

namespace Qmsy {

namespace {

// The demangler returns a malloc'd buffer, freed here by std::free; when it fails, the raw mangled
// name is returned instead.
std::string demangle(const std::type_info& type) {
    int status = 0;
    std::unique_ptr<char, void (*)(void*)> name(
        abi::__cxa_demangle(type.name(), nullptr, nullptr, &status), std::free);
    return (status == 0 && name) ? std::string(name.get()) : std::string(type.name());
}

}  // namespace

const char* Exception::what() const noexcept {
    return name();
}
const char* Exception::name() const noexcept {
    return "Exception";
}
std::string Exception::className() const {
    return demangle(typeid(*this));
}

const char* QmsyException::name() const noexcept {
    return "QmsyException";
}
std::string QmsyException::className() const {
    return demangle(typeid(*this));
}

const char* OAuthException::name() const noexcept {
    return "OAuth Exception";
}
std::string OAuthException::className() const {
    return demangle(typeid(*this));
}

}  // namespace Qmsy
