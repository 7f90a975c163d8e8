// Any bytes as a diskette image: reading them must never crash, hang or
// leak, whatever the boot sector, the FAT and the directories say.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "app/catalog.h"
#include "platform/drives/fat/block_device.h"
#include "platform/drives/fat/fat_drive.h"
#include "read_tree.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  zeb::FatDrive drive(std::make_unique<zeb::MemoryBlockDevice>(data, size));
  zeb::DiskFreeSpace space;
  drive.FreeSpace(space);
  zeb::ReadTree(drive, "", 10);
  std::vector<zeb::DirEntry> entries;
  drive.ListDirectory("NO\\SUCH\\PATH", entries);
  const std::string problem = drive.Problem();
  // The catalogue's walk: long names, stored dates, the boot sector's
  // details, and the catalogue's texts of them.
  zeb::DiskRecord record;
  zeb::CatalogDisk(drive, record, true);
  std::ostringstream files, disks, json, xml;
  const auto write = [&](std::unique_ptr<zeb::CatalogWriter> writer) {
    writer->Begin();
    writer->Add(record);
    writer->End();
  };
  write(zeb::CsvCatalogWriter(zeb::CatalogStreamOutput(files), zeb::CatalogStreamOutput(disks)));
  write(zeb::JsonCatalogWriter(zeb::CatalogStreamOutput(json)));
  write(zeb::XmlCatalogWriter(zeb::CatalogStreamOutput(xml)));
  return 0;
}
