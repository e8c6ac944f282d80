// Media and package files: only regular files inside their folder, never beyond it.
#include "api_server.h"

#include <filesystem>
#include <fstream>

namespace drovana::server {

namespace fs = std::filesystem;

namespace {
std::string contentType(const std::string& name) {
    std::string ext = toLower(fs::path(name).extension().string());
    if (ext == ".png")
        return "image/png";
    if (ext == ".jpg" || ext == ".jpeg")
        return "image/jpeg";
    if (ext == ".gif")
        return "image/gif";
    if (ext == ".webp")
        return "image/webp";
    // With a parameter the library leaves it uncompressed.
    if (ext == ".svg")
        return "image/svg+xml; charset=utf-8";
    if (ext == ".mp3")
        return "audio/mpeg";
    if (ext == ".wav")
        return "audio/wav";
    if (ext == ".ogg")
        return "audio/ogg";
    if (ext == ".mp4")
        return "video/mp4";
    if (ext == ".zip")
        return "application/zip";
    if (ext == ".json")
        return "application/json; charset=utf-8";
    return "application/octet-stream";
}

bool safeRelative(const std::string& rel) {
    if (rel.empty() || rel.find('\0') != std::string::npos || rel.find('\\') != std::string::npos)
        return false;
    for (auto& seg : split(rel, '/'))
        if (seg.empty() || seg == "." || seg == "..")
            return false;
    return true;
}
} // namespace

void ApiServer::serveFile(const std::string& root, const std::string& rel, const httplib::Request& req,
                          httplib::Response& res) {
    auto notFound = [&] {
        res.status = 404;
        res.set_content(envelope(0, "File not found", "null"), "application/json; charset=utf-8");
    };
    if (root.empty() || !safeRelative(rel))
        return notFound();
    std::error_code ec;
    fs::path base = fs::canonical(root, ec);
    if (ec)
        return notFound();
    fs::path full = fs::canonical(base / rel, ec);
    if (ec || !fs::is_regular_file(full, ec))
        return notFound();
    // Symbolic links may not lead outside the folder either.
    std::string b = base.string() + "/", f = full.string();
    if (f.compare(0, b.size(), b) != 0)
        return notFound();
    auto size = static_cast<size_t>(fs::file_size(full, ec));
    if (ec)
        return notFound();

    // A range that starts at or beyond the end cannot be served.
    if (req.ranges.size() == 1 && req.ranges[0].first >= 0 &&
        static_cast<size_t>(req.ranges[0].first) >= size) {
        res.status = 416;
        res.set_header("Content-Range", "bytes */" + std::to_string(size));
        res.set_content(envelope(0, "Requested range not satisfiable", "null"),
                        "application/json; charset=utf-8");
        return;
    }
    auto file = std::make_shared<std::ifstream>(full, std::ios::binary);
    if (!*file)
        return notFound();
    res.set_header("Accept-Ranges", "bytes");
    res.set_content_provider(size, contentType(f),
                             [file](size_t offset, size_t length, httplib::DataSink& sink) {
                                 std::vector<char> buf(std::min<size_t>(length, 64 * 1024));
                                 file->clear();
                                 file->seekg(static_cast<std::streamoff>(offset));
                                 size_t chunk = std::min(length, buf.size());
                                 file->read(buf.data(), static_cast<std::streamsize>(chunk));
                                 auto got = file->gcount();
                                 if (got <= 0)
                                     return false;
                                 return sink.write(buf.data(), static_cast<size_t>(got));
                             });
}

} // namespace drovana::server
