#include "platform/SymbolicLinks.h"

#include <system_error>

namespace platform::SymbolicLinks {

namespace {

// What a link at the path points to, from the link's folder; none for anything but a link.
std::optional<std::filesystem::path> linkTarget(const std::filesystem::path& path) {
    std::error_code error;
    const auto target = std::filesystem::read_symlink(path, error);
    if (error) {
        return std::nullopt;
    }
    return (path.parent_path() / target).lexically_normal();
}

} // namespace

std::filesystem::path resolved(const std::filesystem::path& path) {
    std::error_code error;
    if (!std::filesystem::is_symlink(path, error)) {
        return path;
    }
    auto target = std::filesystem::canonical(path, error);
    return error ? path : target;
}

std::optional<DanglingLink> danglingEnd(const std::filesystem::path& path) {
    constexpr int maximumLinks = 40; // as many as the kernel follows
    std::filesystem::path link = path;
    for (int followed = 0; followed < maximumLinks; ++followed) {
        const auto target = linkTarget(link);
        if (!target) {
            return std::nullopt;
        }
        std::error_code error;
        if (std::filesystem::symlink_status(*target, error).type() ==
            std::filesystem::file_type::not_found) {
            return DanglingLink{link, *target};
        }
        link = *target;
    }
    return std::nullopt;
}

} // namespace platform::SymbolicLinks
