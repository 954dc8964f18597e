// The loader finds a name once and keeps what it found: later calls touch no
// file until the kept file is due for a look, the path changes or refresh()
// is called. Built plug-ins are copied under one file name, `swap`, so that
// a change of file shows in what the call returns: lanczoslog gives a double,
// bitrevOrder a cell array.
#include <atomic>
#include <chrono>
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "mexloader.h"
#include "plugin_call.h"

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

const fs::path TOOLBOX = NUMTBX_TOOLBOX_DIR;
const fs::path LANCZOSLOG = TOOLBOX / (std::string("lanczoslog") + standin::plugin_suffix());
const fs::path BITREVORDER = TOOLBOX / "@lowdiscset" / "private" / (std::string("bitrevOrder") + standin::plugin_suffix());
// bitrevOrder loads the toolbox's message library from its own folder.
const fs::path MESSAGES = BITREVORDER.parent_path() / "libnumtbx_msg.so";

// A fresh folder, removed with the object.
struct Folder {
    fs::path path;
    Folder()
    {
        static std::atomic<int> count{0};
        path = fs::temp_directory_path() /
               ("numtbx-loader-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
                std::to_string(count++) + "-" + std::to_string(std::chrono::steady_clock::now().time_since_epoch().count()));
        fs::create_directories(path);
        fs::copy_file(MESSAGES, path / MESSAGES.filename());
    }
    ~Folder() { std::error_code ec; fs::remove_all(path, ec); }
    // Puts `plugin` in place as swap: a new file renamed over the old one,
    // as a build that replaces a library does.
    void put(const fs::path& plugin) const
    {
        const fs::path target = path / (std::string("swap") + standin::plugin_suffix());
        const fs::path part = path / "swap.part";
        fs::copy_file(plugin, part, fs::copy_options::overwrite_existing);
        fs::rename(part, target);
    }
    void remove() const { fs::remove(path / (std::string("swap") + standin::plugin_suffix())); }
};

enum Got { DOUBLE, CELL, NOT_FOUND, OTHER };

Got call_swap(standin::Loader& loader)
{
    const support::ArrayPtr two = support::scalar(2);
    const standin::CallOutcome o = loader.call("swap", 1, {two.get()});
    if (!o.ok) return o.identifier == "mexhost:undefinedFunction" ? NOT_FOUND : OTHER;
    return mxIsCell(o.outputs.at(0).get()) ? CELL : DOUBLE;
}

TEST(Loader, KeepsWhatItFoundUntilRefreshed)
{
    Folder a;
    a.put(LANCZOSLOG);
    standin::Loader loader({a.path.string()});
    loader.set_recheck_interval(1h);
    EXPECT_EQ(call_swap(loader), DOUBLE);
    a.put(BITREVORDER);
    EXPECT_EQ(call_swap(loader), DOUBLE) << "the kept library serves until the file is looked at";
    loader.refresh();
    EXPECT_EQ(call_swap(loader), CELL) << "refresh loads the changed file";
    a.remove();
    EXPECT_EQ(call_swap(loader), CELL);
    loader.refresh();
    EXPECT_EQ(call_swap(loader), NOT_FOUND) << "refresh forgets a file that has gone";
    a.put(LANCZOSLOG);
    EXPECT_EQ(call_swap(loader), DOUBLE) << "a name not found is looked up on every call";
}

TEST(Loader, LooksAtTheKeptFileWhenDue)
{
    Folder a;
    a.put(LANCZOSLOG);
    standin::Loader loader({a.path.string()});
    loader.set_recheck_interval(0ns);
    EXPECT_EQ(call_swap(loader), DOUBLE);
    a.put(BITREVORDER);
    EXPECT_EQ(call_swap(loader), CELL);
    a.put(LANCZOSLOG);
    EXPECT_EQ(call_swap(loader), DOUBLE);
    a.remove();
    EXPECT_EQ(call_swap(loader), NOT_FOUND);
}

TEST(Loader, ANewPathOrRefreshFindsAFileAheadOfTheKeptOne)
{
    Folder ahead, behind;
    behind.put(LANCZOSLOG);
    standin::Loader loader({ahead.path.string(), behind.path.string()});
    loader.set_recheck_interval(0ns);
    EXPECT_EQ(call_swap(loader), DOUBLE);
    ahead.put(BITREVORDER);
    EXPECT_EQ(call_swap(loader), DOUBLE) << "the kept file has not changed";
    loader.refresh();
    EXPECT_EQ(call_swap(loader), CELL) << "found ahead on the path";
    loader.set_path({behind.path.string()});
    EXPECT_EQ(call_swap(loader), DOUBLE);
    loader.set_path({ahead.path.string(), behind.path.string()});
    EXPECT_EQ(call_swap(loader), CELL);
}

TEST(Loader, FindsClassPrivatePluginsOnce)
{
    Folder top;
    fs::create_directories(top.path / "@pts" / "private");
    fs::copy_file(BITREVORDER, top.path / "@pts" / "private" / (std::string("swap") + standin::plugin_suffix()));
    fs::copy_file(MESSAGES, top.path / "@pts" / "private" / MESSAGES.filename());
    standin::Loader loader({top.path.string()});
    loader.set_recheck_interval(1h);
    EXPECT_EQ(call_swap(loader), CELL);
    top.put(LANCZOSLOG);
    EXPECT_EQ(call_swap(loader), CELL);
    loader.refresh();
    EXPECT_EQ(call_swap(loader), DOUBLE) << "the folder itself comes before its class folders";
}

}  // namespace
