#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <ostream>
#include <random>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

namespace pictoclip::test {

// A fresh folder for one test, removed with everything in it afterwards.
class ScopedTempDir {
public:
    ScopedTempDir()
    {
        std::random_device random;
        const auto base = std::filesystem::temp_directory_path();
        for (;;) {
            path_ = base / ("pictoclip-test-" + std::to_string(random()));
            if (std::filesystem::create_directory(path_))
                break;
        }
    }
    ~ScopedTempDir()
    {
        std::error_code ec;
        std::filesystem::permissions(path_, std::filesystem::perms::owner_all,
                                     std::filesystem::perm_options::add, ec);
        std::filesystem::remove_all(path_, ec);
    }
    ScopedTempDir(const ScopedTempDir &) = delete;
    ScopedTempDir &operator=(const ScopedTempDir &) = delete;

    const std::filesystem::path &path() const { return path_; }
    std::filesystem::path operator/(std::string_view name) const { return path_ / name; }

private:
    std::filesystem::path path_;
};

inline void WriteFile(const std::filesystem::path &path, std::string_view bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

inline std::string ReadFile(const std::filesystem::path &path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A row of a table of cases, which names itself.
template <typename Row>
concept NamedRow = std::is_constructible_v<std::string_view, decltype(std::declval<Row>().name)>;

// Names each case of a table after its row's `name`:
// INSTANTIATE_TEST_SUITE_P(Suite, Test, testing::Values(...), test::RowName()).
struct RowName {
    template <NamedRow Row>
    std::string operator()(const testing::TestParamInfo<Row> &info) const
    {
        return std::string(info.param.name);
    }
};

// Prints a row as its name in failure messages; `using test::PrintTo;` beside
// the row's type lets GoogleTest find it.
template <NamedRow Row>
void PrintTo(const Row &row, std::ostream *os)
{
    *os << row.name;
}

}  // namespace pictoclip::test
