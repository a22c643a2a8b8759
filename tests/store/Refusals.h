// Checking that a call is refused with an exception of a given class and message.
#pragma once

#include <gtest/gtest.h>

#include <boost/exception/get_error_info.hpp>
#include <boost/throw_exception.hpp>
#include <cstring>
#include <string>

namespace QmsyTest {

// Success when `call` throws `Refusal` whose what() is `message`.
template <typename Refusal, typename Call>
::testing::AssertionResult refused(Call&& call, const std::string& message) {
    try {
        call();
    } catch (const Refusal& e) {
        if (message == e.what()) {
            return ::testing::AssertionSuccess();
        }
        return ::testing::AssertionFailure()
               << "message \"" << e.what() << "\", expected \"" << message << "\"";
    } catch (const std::exception& e) {
        return ::testing::AssertionFailure() << "other exception: " << e.what();
    }
    return ::testing::AssertionFailure() << "no exception";
}

// Success when `call` throws `Refusal` with `message`, located in a function whose name
// holds `function` and in the source path `file`.
template <typename Refusal, typename Call>
::testing::AssertionResult refusedAt(Call&& call, const std::string& message, const char* file,
                                     const char* function) {
    try {
        call();
    } catch (const Refusal& e) {
        if (message != e.what()) {
            return ::testing::AssertionFailure() << "message \"" << e.what() << "\"";
        }
        const char* const* thrownFile = boost::get_error_info<boost::throw_file>(e);
        const char* const* thrownFunction = boost::get_error_info<boost::throw_function>(e);
        if (thrownFile == nullptr || std::strcmp(*thrownFile, file) != 0) {
            return ::testing::AssertionFailure() << "no location " << file;
        }
        if (thrownFunction == nullptr || std::strstr(*thrownFunction, function) == nullptr) {
            return ::testing::AssertionFailure() << "not located in " << function;
        }
        return ::testing::AssertionSuccess();
    } catch (const std::exception& e) {
        return ::testing::AssertionFailure() << "other exception: " << e.what();
    }
    return ::testing::AssertionFailure() << "no exception";
}

}  // namespace QmsyTest
