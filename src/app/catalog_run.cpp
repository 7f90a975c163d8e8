/*
 * Catalogues a list of disks into one output, and supplies the overwrite check and the opening of
 * the writer that must come before the first disk. The run hands the disks to a pool with two
 * callbacks: one reads a disk and prepares its record, the other reports that record and adds it
 * to the catalogue. Messages and progress go to err, which leaves out to the JSON alone.
 */
#include "app/catalog_run.h"

#include "app/messages.h"
#include "app/ordered_pool.h"
#include "platform/drives/disk_sources.h"

namespace zeb {

namespace {

// Reads one disk for zeb catalog.
DiskRecord CatalogOnly(const DiskSource& disk, bool with_md5_and_sha1) {
  DiskRecord record;
  record.disk = disk.Name();
  std::string error;
  std::unique_ptr<Drive> drive = OpenDisk(disk, nullptr, error);
  if (!drive) {
    record.reason = error.empty() ? "no such disk" : error;
    return record;
  }
  // Read once, as a scan reads it: each directory and file from the same
  // reading of the medium.
  drive->BeginScan();
  record.ok = CatalogDisk(*drive, record, with_md5_and_sha1);
  // CatalogDisk gives its cause in damage, but the report of a failed disk prints reason.
  if (!record.ok) record.reason = record.damage;
  return record;
}

}  // namespace

bool CatalogMayBeWritten(const BatchOptions& options, std::ostream& err) {
  if (options.catalog.empty() || options.force) return true;
  const std::string existing = ExistingCatalogFile(options.catalog);
  if (existing.empty()) return true;
  err << "zeb: " << Escaped("the catalogue file " + existing + " exists already (--force replaces it)")
      << "\n";
  return false;
}

std::unique_ptr<CatalogWriter> BeginCatalog(const BatchOptions& options, std::ostream* out,
                                            std::ostream& err) {
  std::unique_ptr<CatalogWriter> writer = options.catalog.empty()
                                              ? JsonCatalogWriter(CatalogStreamOutput(*out))
                                              : OpenCatalogWriter(options.catalog);
  if (writer->Begin()) return writer;
  err << "zeb: " << Escaped(writer->Error()) << "\n";
  return nullptr;
}

int RunCatalog(const BatchOptions& options, std::ostream& out, std::ostream& err, bool progress) {
  if (!CatalogMayBeWritten(options, err)) return 2;
  const std::unique_ptr<CatalogWriter> catalog = BeginCatalog(options, &out, err);
  if (!catalog) return 1;
  int read = 0, damaged = 0;
  bool written = true;
  const int jobs = PoolSize(options.jobs);
  const std::vector<DiskSource> disks = ExpandSideBySide(options.disks, jobs);
  const int total = static_cast<int>(disks.size());
  SayPoolCut(options.jobs, jobs, disks.size(), err);
  InOrder<DiskRecord>(
      total, jobs,
      [&](int k) {
        DiskRecord record = CatalogOnly(disks[k], CatalogWantsMd5AndSha1(options.catalog));
        // Prepare may let record.files go, so the second callback must not count on them.
        catalog->Prepare(record);
        return record;
      },
      [&](int k, DiskRecord& record) {
        if (progress)
          err << "\r\x1B[K"
              << "disk " << k + 1 << " of " << total << ": " << Escaped(record.disk) << std::flush;
        if (record.ok) ++read;
        if (record.ok && !record.damage.empty()) ++damaged;
        if (!record.ok || !record.damage.empty()) {
          if (progress) err << "\r\x1B[K";
          err << Escaped(record.disk +
                         (record.ok ? ": damaged: " + record.damage : ": failed: " + record.reason))
              << "\n";
        }
        written = catalog->Add(record);
        return written;
      });
  if (progress) err << "\r\x1B[K";
  // After a failed Add, End is skipped: the writer is destroyed without it, so nothing is put in
  // place.
  if (!written || !catalog->End()) {
    err << "zeb: " << Escaped(catalog->Error()) << "\n";
    return 1;
  }
  err << read << " disk" << (read == 1 ? "" : "s") << " catalogued, "
      << (damaged > 0 ? std::to_string(damaged) + " damaged, " : "") << total - read << " failed\n";
  if (!options.catalog.empty())
    err << Escaped("zeb: catalogue written to " + CatalogFilesText(options.catalog)) << "\n";
  // Damaged disks count among the read ones: of 5 disks, 4 read and 1 of those damaged gives "4
  // disks catalogued, 1 damaged, 1 failed" and status 1.
  return read < total || damaged > 0 ? 1 : 0;
}

}  // namespace zeb
