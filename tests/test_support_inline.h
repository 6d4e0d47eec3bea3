/*
 * Runs a callable while capturing what it prints to standard output, flushing the console before
 * and after.
 */
#pragma once

#include <gtest/gtest.h>

#include "platform/console.h"

template <typename Function>
std::string captureOutput(Function function) {
    consoleFlush();
    testing::internal::CaptureStdout();
    function();
    consoleFlush();
    return testing::internal::GetCapturedStdout();
}
