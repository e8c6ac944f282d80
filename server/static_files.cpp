// Media and package files: only regular files inside their folder, never beyond it.
#include "api_server.h"

#include <sys/stat.h>

#include <ctime>
#include <filesystem>
#include <fstream>
#include <optional>

namespace drovana::server {

namespace fs = std::filesystem;

namespace {
// The extension alone decides, in either case: "A.PNG" is image/png. An unknown or absent one is
// served as plain bytes.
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

// Checks the text of the path only, so "a/../b.png" is refused even where it would stay inside the
// folder. Symbolic links are caught later, in serveFile, once the path is resolved.
bool safeRelative(const std::string& rel) {
    if (rel.empty() || rel.find('\0') != std::string::npos || rel.find('\\') != std::string::npos)
        return false;
    for (auto& seg : split(rel, '/'))
        if (seg.empty() || seg == "." || seg == "..")
            return false;
    return true;
}

// none means the whole file is sent, one the bytes first to last with both ends included, refused
// a 416 answer.
struct ByteRange {
    enum Kind { none, one, refused } kind = none;
    std::uint64_t first = 0, last = 0;
};

// Nineteen digits are at most 9999999999999999999, which fits in 64 bits, so stoull cannot
// overflow and throw. Signs and spaces inside the number are refused too.
std::optional<std::uint64_t> rangeNumber(const std::string& t) {
    if (t.empty() || t.size() > 19 || t.find_first_not_of("0123456789") != std::string::npos)
        return std::nullopt;
    return std::stoull(t);
}

// The Range header as this server serves it: exactly one satisfiable byte range, its end clamped
// to the file. Several ranges, unsatisfiable or malformed ones are refused; other units ignored.
ByteRange byteRange(const std::vector<std::string>& headers, std::uint64_t size) {
    if (headers.empty())
        return {};
    ByteRange refused{ByteRange::refused};
    if (headers.size() > 1)
        return refused;
    std::string v = trim(headers[0]);
    auto eq = v.find('=');
    if (eq == std::string::npos)
        return refused;
    if (toLower(trim(v.substr(0, eq))) != "bytes")
        return {};
    std::string spec = trim(v.substr(eq + 1));
    auto dash = spec.find('-');
    // An empty file has no byte to serve, and refusing it here also keeps size - 1 below from
    // wrapping around.
    if (spec.find(',') != std::string::npos || dash == std::string::npos || size == 0)
        return refused;
    std::string a = trim(spec.substr(0, dash)), b = trim(spec.substr(dash + 1));
    // Without a first number the second is a count from the end: "-500" of 2000 bytes gives 1500
    // to 1999. A count above the size gives the whole file; "-" and "-0" are refused.
    if (a.empty()) {
        auto n = rangeNumber(b);
        if (!n || *n == 0)
            return refused;
        return {ByteRange::one, size - std::min(*n, size), size - 1};
    }
    auto first = rangeNumber(a);
    if (!first || *first >= size)
        return refused;
    // An open end runs to the last byte: with 1000 bytes, "500-" gives 500 to 999, and so does
    // "500-4000" after clamping. "500-400" is refused.
    std::uint64_t last = size - 1;
    if (!b.empty()) {
        auto l = rangeNumber(b);
        if (!l || *l < *first)
            return refused;
        last = std::min(*l, size - 1);
    }
    return {ByteRange::one, *first, last};
}
// The result is always in GMT, as HTTP dates require; gmtime_r fills a local tm, so threads do not
// share a buffer.
std::string httpDate(std::time_t t) {
    std::tm tm{};
    gmtime_r(&t, &tm);
    char buf[40];
    std::strftime(buf, sizeof buf, "%a, %d %b %Y %H:%M:%S GMT", &tm);
    return buf;
}

// Takes only the form httpDate writes, with nothing after it. Any other gives nullopt, which
// serveFile treats as no match and sends the file.
std::optional<std::time_t> parseHttpDate(const std::string& text) {
    std::tm tm{};
    const char* end = strptime(text.c_str(), "%a, %d %b %Y %H:%M:%S GMT", &tm);
    if (!end || *end != '\0')
        return std::nullopt;
    return timegm(&tm);
}

// Whether an If-None-Match list names `etag` (weak comparison, as for GET).
bool etagListed(const std::string& header, const std::string& etag) {
    // Drops the weak mark, so W/"5-1" and "5-1" compare equal; the quotes stay part of the tag.
    auto bare = [](std::string tag) {
        tag = trim(tag);
        return tag.rfind("W/", 0) == 0 ? tag.substr(2) : tag;
    };
    for (auto& item : split(header, ','))
        if (trim(item) == "*" || bare(item) == etag)
            return true;
    return false;
}
} // namespace

// Resolves the path, answers 304 if the client's copy is current, then sends the whole file or one
// range. The order matters: nothing is read from disk before the path has been resolved and
// checked, and a 304 is settled before the range is looked at.
void ApiServer::serveFile(const std::string& root, const std::string& rel, const httplib::Request& req,
                          httplib::Response& res, FileFreshness freshness) {
    auto notFound = [&] {
        res.status = 404;
        res.set_content(envelope(0, "File not found", "null"), "application/json; charset=utf-8");
    };
    if (root.empty() || !safeRelative(rel))
        return notFound();
    std::error_code ec;
    // Both paths are made canonical, with links resolved, so that comparing their beginnings below
    // compares real locations.
    fs::path base = fs::canonical(root, ec);
    if (ec)
        return notFound();
    fs::path full = fs::canonical(base / rel, ec);
    if (ec || !fs::is_regular_file(full, ec))
        return notFound();
    // Symbolic links may not lead outside the folder either.
    std::string b = base.string() + "/", f = full.string();
    // The slash added to the base matters: without it, "/data/media2/x" would pass as being inside
    // "/data/media".
    if (f.compare(0, b.size(), b) != 0)
        return notFound();
    struct stat st {};
    if (::stat(full.c_str(), &st) != 0)
        return notFound();
    auto size = static_cast<size_t>(st.st_size);

    // The tag joins size, seconds and milliseconds: 1234 bytes changed at second 1700000000 and 7
    // ms give "1234-1700000000007". Adding 1000 and dropping the first digit pads 7 to 007.
    if (freshness == FileFreshness::immutable) {
        // Published media never change in place (a new picture gets a new name), so clients keep
        // them for a year and ask again only with the validators below.
        const std::string etag = "\"" + std::to_string(st.st_size) + "-" + std::to_string(st.st_mtim.tv_sec) +
                                 std::to_string(st.st_mtim.tv_nsec / 1000000 + 1000).substr(1) + "\"";
        res.set_header("Cache-Control", "public, max-age=31536000, immutable");
        res.set_header("ETag", etag);
        res.set_header("Last-Modified", httpDate(st.st_mtim.tv_sec));
        bool unchanged = false;
        // If-None-Match decides alone when present, even if it does not match; the date is only a
        // fallback, being exact to the second.
        if (req.has_header("If-None-Match")) {
            unchanged = etagListed(req.get_header_value("If-None-Match"), etag);
        } else if (req.has_header("If-Modified-Since")) {
            auto since = parseHttpDate(req.get_header_value("If-Modified-Since"));
            unchanged = since && st.st_mtim.tv_sec <= *since;
        }
        if (unchanged) {
            res.status = 304;
            return;
        }
    }

    auto range = byteRange(ConnectionServer::rangeHeaders(), size);
    if (range.kind == ByteRange::refused) {
        res.status = 416;
        // The star stands in for a range, and the size tells the client what it may ask for.
        res.set_header("Content-Range", "bytes */" + std::to_string(size));
        res.set_content(envelope(0, "Requested range not satisfiable", "null"),
                        "application/json; charset=utf-8");
        return;
    }
    // Shared because the provider below runs after this function has returned and must keep the
    // file open; a stream cannot be copied into it.
    auto file = std::make_shared<std::ifstream>(full, std::ios::binary);
    if (!*file)
        return notFound();
    size_t start = 0, length = size;
    res.status = 200;
    if (range.kind == ByteRange::one) {
        start = static_cast<size_t>(range.first);
        // Both ends are included, so bytes 0 to 0 make a length of 1.
        length = static_cast<size_t>(range.last - range.first + 1);
        res.status = 206;
        res.set_header("Content-Range", "bytes " + std::to_string(range.first) + "-" +
                                            std::to_string(range.last) + "/" + std::to_string(size));
    }
    res.set_header("Accept-Ranges", "bytes");
    // The provider's offset counts from the start of the body, not of the file, so start is added:
    // offset 100 of a range from 500 reads at 600. Each call sends at most 64 KiB, which bounds
    // the memory a large file takes.
    res.set_content_provider(length, contentType(f),
                             [file, start](size_t offset, size_t length, httplib::DataSink& sink) {
                                 std::vector<char> buf(std::min<size_t>(length, 64 * 1024));
                                 // A read that ran into the end leaves the stream failed, and
                                 // seekg would then do nothing.
                                 file->clear();
                                 file->seekg(static_cast<std::streamoff>(start + offset));
                                 size_t chunk = std::min(length, buf.size());
                                 file->read(buf.data(), static_cast<std::streamsize>(chunk));
                                 auto got = file->gcount();
                                 // Nothing could be read, for instance because the file was
                                 // shortened after its size was taken; false ends the transfer, as
                                 // the promised length cannot be met.
                                 if (got <= 0)
                                     return false;
                                 return sink.write(buf.data(), static_cast<size_t>(got));
                             });
}

} // namespace drovana::server
