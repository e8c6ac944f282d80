/*
 * Writes releases to the versions table and reads them back, through statements that the
 * connection keeps prepared.
 */
#include "release_store.h"

namespace drovana::server {

void ReleaseStore::add(const Release& r) {
    _c.cached("INSERT INTO versions(version, notes, enforce, file, size, md5, published_at, signature) "
              "VALUES(?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8)")
        .bind(1, r.version)
        .bind(2, r.notes)
        .bind(3, r.enforce ? 1 : 0)
        .bind(4, r.file)
        .bind(5, r.size)
        .bind(6, r.md5)
        .bind(7, r.publishedAt)
        .bind(8, r.signature)
        .run();
}

std::vector<Release> ReleaseStore::all() {
    // Releases with the same published_at come out by id, the order their rows were inserted in.
    auto& st =
        _c.cached("SELECT version, notes, enforce, file, size, md5, signature, published_at FROM versions "
                  "ORDER BY published_at, id");
    std::vector<Release> out;
    // Release is filled in the order its members are declared, not in the SELECT's, so the column
    // numbers jump: size is column 4, enforce column 2.
    while (st.step())
        out.push_back(Release{st.text(0), st.text(1), st.text(3), st.text(5), st.text(6), st.int64(4),
                              st.int64(2) != 0, st.int64(7)});
    return out;
}

} // namespace drovana::server
