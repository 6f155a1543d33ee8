/*
 * Sends lines of several kinds through the log to a scratch file, then compares the file's whole
 * text, so a line too many fails as surely as one missing.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

#include "platform/core/log.h"

namespace log = platform::log;

namespace {

std::string fileText(const std::string& path) {
    std::ifstream in(path);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace

TEST(Log, DebugLinesAreWrittenOnlyWhenAskedForAndThenSaySo) {
    const std::string path = ::testing::TempDir() + "/debug-lines.log";
    // Text left by an earlier run must not end up in the exact comparison below.
    std::remove(path.c_str());
    log::setEcho(false);
    log::setVerbose(true);  // verbose alone does not bring the debug lines
    log::openFile(path);
    log::line("an ordinary line");
    log::debug("a frame's progress");
    log::warning("a fault");
    log::setDebug(true);
    log::debug("asked for");
    log::setDebug(false);
    log::closeFile();
    // These switches belong to the process, so later tests would inherit them.
    log::setVerbose(false);
    log::setEcho(true);
    EXPECT_EQ(fileText(path), "an ordinary line\nwarning: a fault\ndebug: asked for\n");
}
