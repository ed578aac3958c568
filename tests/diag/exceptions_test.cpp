/*
 * Checks the text that orvo's exception types give from what(), and the fixed texts
 * describeException gives for standard exceptions. The first test pins how file and line are
 * added: each one appears only when it is given, meaning a non-null file or a non-zero line. The
 * table test shows that a type derived from std::bad_alloc maps like its base. It also shows that
 * runtime_error and orvo's own types keep their own message, while other standard types,
 * out_of_range included, get a fixed text.
 */
#include "diag/exceptions.h"

#include <gtest/gtest.h>
#include <new>
#include <stdexcept>
#include <typeinfo>

namespace {

TEST(OrvoException, TextCarriesFileAndLineWhenGiven)
{
    EXPECT_STREQ(orvo::Exception("boom", "reader.cpp", 12).what(), "boom file: reader.cpp line: 12");
    EXPECT_STREQ(orvo::Exception("boom", nullptr, 0).what(), "boom");
    // A null file with a non-zero line still prints the line, so file and line are checked apart
    // from each other.
    EXPECT_STREQ(orvo::Exception("boom", nullptr, 12).what(), "boom line: 12");
    EXPECT_STREQ(orvo::Exception("boom", "f", 0).what(), "boom file: f");
}

TEST(OrvoException, AbortAndUserAbortWrapTheirMessage)
{
    EXPECT_STREQ(orvo::Abort("no data").what(), "ABORT(no data)");
    EXPECT_STREQ(orvo::UserAbort().what(), "USER ABORT()");
    EXPECT_STREQ(orvo::UserAbort("stop").what(), "USER ABORT(stop)");
}

struct DerivedBadAlloc : std::bad_alloc {};

TEST(DescribeException, MapsStandardTypesToFixedTexts)
{
    const struct {
        const std::exception& e;
        const char* text;
    } cases[] = {
        {std::bad_alloc(), "Bad allocation: Out of memory?"},
        {DerivedBadAlloc(), "Bad allocation: Out of memory?"},
        {std::bad_cast(), "Bad casting"},
        {std::bad_exception(), "Bad exception"},
        {std::bad_typeid(), "Bad type id"},
        {std::domain_error("x"), "Domain error"},
        {std::invalid_argument("x"), "Invalid argument"},
        {std::length_error("x"), "Length error"},
        {std::out_of_range("own text"), "Out of range error"},
        {std::range_error("x"), "Range error"},
        {std::overflow_error("x"), "Overflow error"},
        {std::underflow_error("x"), "Underflow error"},
        {std::runtime_error("plain runtime"), "plain runtime"},
        {orvo::Abort("reader"), "ABORT(reader)"},
        {orvo::UserAbort(), "USER ABORT()"},
    };
    // typeid on the reference gives the dynamic type of the exception, so a failing row names
    // which case failed.
    for (const auto& c : cases)
        EXPECT_EQ(orvo::describeException(c.e).toStdString(), c.text) << typeid(c.e).name();
}

}  // namespace
