/*
 * Checks how a folder of web files is served: content types, refusal of paths that lead elsewhere,
 * compression, and files replaced while in use. Each test gets two new folders, one to serve and
 * one beside it holding a file that must stay unreachable. A test builds WebFiles on the first
 * folder and asks for targets as they stand in a request line, saying whether gzip is accepted.
 * Compressed bodies are unpacked again with zlib, so the comparison is with the file's own bytes.
 */
#include "web_files.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <fstream>

#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;

// Replaces a file that already exists, which is how a test plays a new build.
void write(const fs::path& file, const std::string& text) {
    fs::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << text;
}

std::string gunzip(const std::string& compressed) {
    z_stream stream{};
    // Window bits of 15 plus 16 make zlib accept the gzip wrapper alone, so raw or zlib-wrapped
    // data ends as "(not gzip)". So does anything that unpacks to more than the 1 MiB buffer.
    inflateInit2(&stream, 15 + 16);
    std::string out(1 << 20, '\0');
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(compressed.data()));
    stream.avail_in = static_cast<uInt>(compressed.size());
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    stream.avail_out = static_cast<uInt>(out.size());
    const int result = inflate(&stream, Z_FINISH);
    out.resize(stream.total_out);
    inflateEnd(&stream);
    return result == Z_STREAM_END ? out : "(not gzip)";
}

class WebFilesTest : public ::testing::Test {
protected:
    void SetUp() override {
        write(site.path() / "index.html", "<!doctype html><title>page</title>");
        write(site.path() / "zorvella.wasm", std::string(4096, 'w'));
        write(site.path() / "zorvella.js", "var Module;");
        write(outside.path() / "secret.txt", "not for the page");
        // The link lies inside the served folder but points out of it, so a check of the path's
        // text alone would let it through.
        fs::create_symlink(outside.path() / "secret.txt", site.path() / "leak.txt");
    }
    TempDir site, outside;
};

TEST_F(WebFilesTest, ServesEachFileWithItsTypeAndSlashAsThePage) {
    services::WebFiles files(site.path());
    struct Case {
        const char* target;
        const char* type;
    };
    for (const Case& c :
         {Case{"/", "text/html; charset=utf-8"}, Case{"/index.html?v=2", "text/html; charset=utf-8"},
          Case{"/zorvella.wasm", "application/wasm"},
          Case{"/zorvella.js", "text/javascript; charset=utf-8"}}) {
        const services::WebFile file = files.get(c.target, false);
        EXPECT_EQ(file.status, 200) << c.target;
        EXPECT_EQ(file.contentType, c.type) << c.target;
        EXPECT_FALSE(file.gzip);
    }
    // An extension without a type of its own falls back to plain bytes.
    EXPECT_EQ(services::contentTypeOf("zorvella.data"), "application/octet-stream");
}

TEST_F(WebFilesTest, NothingOutsideTheFolderIsServed) {
    services::WebFiles files(site.path());
    // Both folders normally share a parent, so this path would really reach the secret if it were
    // followed.
    const std::string up = "/../" + outside.path().filename().string() + "/secret.txt";
    // Besides climbing out, plainly or percent-encoded, the list has a zero byte, a broken escape,
    // a target without its leading slash and "/./", which is refused although it stays inside.
    for (const std::string& target :
         {up, std::string("/%2e%2e/secret.txt"), std::string("/..%2fsecret.txt"), std::string("/leak.txt"),
          "/" + outside.path().string().substr(1) + "/secret.txt", std::string("//etc/passwd"),
          std::string("/a\\..\\b"), std::string("/index.html%00.txt"), std::string("/%zz"),
          std::string("index.html"), std::string("/missing.js"), std::string("/./index.html")}) {
        const services::WebFile file = files.get(target, true);
        EXPECT_EQ(file.status, 404) << target;
        EXPECT_EQ(file.body->find("not for the page"), std::string::npos) << target;
    }
}

TEST_F(WebFilesTest, CompressesForABrowserThatTakesGzipAndNoticesANewBuild) {
    services::WebFiles files(site.path());
    const services::WebFile wasm = files.get("/zorvella.wasm", true);
    ASSERT_TRUE(wasm.gzip);
    EXPECT_LT(wasm.body->size(), 4096u);
    EXPECT_EQ(gunzip(*wasm.body), std::string(4096, 'w'));

    // The length changes along with the content, from 4096 to 5000, so the change can be noticed
    // even if both writes carry the same time stamp.
    write(site.path() / "zorvella.wasm", std::string(5000, 'v'));
    EXPECT_EQ(gunzip(*files.get("/zorvella.wasm", true).body), std::string(5000, 'v'))
        << "a rebuilt file is served as it is now";
    EXPECT_EQ(*files.get("/zorvella.wasm", false).body, std::string(5000, 'v'));
}

}  // namespace
