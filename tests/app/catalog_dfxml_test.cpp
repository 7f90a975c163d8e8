// The forensic XML catalogue beside what The Sleuth Kit's fiwalk writes of
// the same images: every allocated file and folder with the same path,
// kind, size, digests and time.

#include <gtest/gtest.h>
#include <libxml/parser.h>
#include <libxml/tree.h>

#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "app/catalog.h"
#include "support/disk_images.h"
#include "support/run_zeb.h"
#include "support/test_machine.h"

namespace zeb {
namespace {

using testing::Quoted;
using testing::RunZeb;
using testing::Shell;
using testing::TempFolder;

// The elements of a node by their names (the text of each), and its
// children that are elements.
std::string Text(xmlNode* node) {
  xmlChar* content = xmlNodeGetContent(node);
  std::string text = content ? reinterpret_cast<const char*>(content) : "";
  xmlFree(content);
  return text;
}

std::vector<xmlNode*> Children(xmlNode* node, const char* name) {
  std::vector<xmlNode*> found;
  for (xmlNode* child = node ? node->children : nullptr; child; child = child->next)
    if (child->type == XML_ELEMENT_NODE && xmlStrcmp(child->name, BAD_CAST name) == 0) found.push_back(child);
  return found;
}

std::string Attribute(xmlNode* node, const char* name) {
  xmlChar* value = xmlGetProp(node, BAD_CAST name);
  std::string text = value ? reinterpret_cast<const char*>(value) : "";
  xmlFree(value);
  return text;
}

// A volume's allocated files and folders, by their paths: kind, size,
// digests and time, one line each. fiwalk's "." and ".." entries, its
// volume label entry and its virtual files ($FAT1, $OrphanFiles) aside.
using Objects = std::map<std::string, std::string>;

Objects FileObjects(xmlNode* volume) {
  Objects objects;
  for (xmlNode* object : Children(volume, "fileobject")) {
    // DFXML's own elements (ZEB's, zeb:name and the like, aside), each
    // digest by its type.
    std::map<std::string, std::string> field;
    for (xmlNode* child = object->children; child; child = child->next) {
      if (child->type != XML_ELEMENT_NODE || (child->ns && child->ns->prefix)) continue;
      const std::string name = reinterpret_cast<const char*>(child->name);
      field[name == "hashdigest" ? Attribute(child, "type") : name] = Text(child);
    }
    const std::string& name = field["filename"];
    const std::string base = name.substr(name.rfind('/') + 1);
    if (field["alloc"] != "1" || base == "." || base == ".." || base.rfind('$', 0) == 0 ||
        name.find("(Volume Label Entry)") != std::string::npos)
      continue;
    objects[name] = field["name_type"] + " " + field["filesize"] + " " + field["md5"] + " " + field["sha1"] +
                    " " + field["mtime"];
  }
  return objects;
}

// The volumes of a DFXML file, each as its file objects.
std::vector<Objects> Volumes(const std::string& path) {
  std::vector<Objects> volumes;
  xmlDoc* document = xmlReadFile(path.c_str(), nullptr, XML_PARSE_NONET);
  EXPECT_NE(document, nullptr) << path << " is no well-formed XML";
  if (!document) return volumes;
  for (xmlNode* volume : Children(xmlDocGetRootElement(document), "volume"))
    volumes.push_back(FileObjects(volume));
  xmlFreeDoc(document);
  return volumes;
}

// A dozen images, each made by a shell command in a folder of its own:
// long names and nested folders, several FAT layouts, cluster sizes and
// directories of several clusters, lower-case 8.3 names, attributes,
// deleted and fragmented files, names XML must escape.
struct Image {
  const char* name;
  const char* make;
};
const Image kImages[] = {
    {"long-names.img",
     "mkdir -p f/'Sub Dir'/'Deeper Long Folder' f/'Empty Folder' && echo one > f/'A rather long file "
     "name.txt'"
     " && echo two > f/'Sub Dir'/'Deeper Long Folder'/'Last one in.doc' && : > f/'Sub Dir'/empty.txt"
     " && touch -d '1994-03-07 08:05:00' f/'Sub Dir' && mkfs.fat -C -n LONG IMG 1440 && mcopy -s -m -i IMG "
     "f/* ::"},
    {"fat12-720.img",
     "mkdir f && head -c 30000 /dev/urandom > f/DATA.BIN && echo x > f/note.txt"
     " && mkfs.fat -C IMG 720 && mcopy -i IMG f/* :: && mmd -i IMG ::DIR && mcopy -i IMG f/DATA.BIN ::DIR"},
    {"fat12-360.img",
     "mkdir f && echo a > f/A.TXT && echo b > f/B.TXT && mkfs.fat -C IMG 360 && mcopy -i IMG f/* ::"},
    {"fat12-2880.img",
     "mkdir -p f/x/y/z && head -c 100000 /dev/urandom > f/x/y/z/deep.bin && echo r > f/ROOT.TXT"
     " && mkfs.fat -C IMG 2880 && mcopy -s -i IMG f/* ::"},
    {"fat16-16m.img",
     "mkdir -p f/Folder && head -c 200000 /dev/urandom > f/Folder/'Big file.bin' && echo s > f/small.txt"
     " && mkfs.fat -C -F 16 IMG 16384 && mcopy -s -i IMG f/* ::"},
    {"fat16-32m-8k.img",
     "mkdir f && head -c 70000 /dev/urandom > f/clusters.bin && mkfs.fat -C -F 16 -s 16 IMG 32768"
     " && mcopy -i IMG f/* :: && mmd -i IMG ::EMPTY"},
    {"many-in-a-folder.img",
     "mkdir -p f/Many && for i in $(seq 1 60); do echo $i > f/Many/\"file number $i.txt\"; done"
     " && mkfs.fat -C IMG 1440 && mcopy -s -i IMG f/* ::"},
    {"lower-case.img",
     "mkdir f && echo a > f/README.txt && echo b > f/mixed.TXT && echo c > f/lower.txt"
     " && echo d > f/Ab.txt && mkfs.fat -C IMG 1440 && mcopy -i IMG f/* ::"},
    {"attributes.img",
     "mkdir f && echo h > f/HIDDEN.SYS && echo r > f/RO.TXT && echo s > f/SYSTEM.DAT"
     " && mkfs.fat -C IMG 1440 && mcopy -i IMG f/* :: && mattrib -i IMG +h +s ::/HIDDEN.SYS"
     " && mattrib -i IMG +r ::/RO.TXT && mattrib -i IMG +s -a ::/SYSTEM.DAT"},
    {"deleted-and-fragmented.img",
     "mkdir f && for i in 1 2 3 4; do head -c 3000 /dev/urandom > f/P$i.BIN; done && head -c 9000 "
     "/dev/urandom > f/WHOLE.BIN"
     " && mkfs.fat -C IMG 1440 && mcopy -i IMG f/P1.BIN f/P2.BIN f/P3.BIN f/P4.BIN :: && mdel -i IMG "
     "::/P1.BIN ::/P3.BIN"
     " && mcopy -i IMG f/WHOLE.BIN ::"},
    {"escaped-names.img",
     "mkdir -p f/'Tom & Jerry' && echo q > f/'Tom & Jerry'/'a+b=c; [x].txt'"
     " && echo a > f/\"it's.txt\" && mkfs.fat -C IMG 1440 && mcopy -s -i IMG f/* ::"},
    {"one-fat-4k.img",
     "mkdir -p f/A/B && head -c 50000 /dev/urandom > f/A/B/'four k clusters.bin'"
     " && touch -d '1980-01-01 00:00:00' f/A/B/'four k clusters.bin'"
     " && mkfs.fat -C -f 1 -s 8 -r 64 IMG 1440 && mcopy -s -m -i IMG f/* ::"},
};

TEST(ForensicXml, FileObjectsAgreeWithFiwalk) {
  bool ok = false;
  Shell("command -v fiwalk >/dev/null", &ok);
  if (!ok || !testing::HaveImageTools())
    GTEST_SKIP() << "fiwalk (sleuthkit), mkfs.fat and the mtools are needed";
  TempFolder folder;
  std::vector<std::string> images;
  for (const Image& image : kImages) {
    const std::string path = folder / image.name;
    std::string make = image.make;
    for (size_t at; (at = make.find("IMG")) != std::string::npos;) make.replace(at, 3, Quoted(path));
    const std::string work = folder / (std::string(image.name) + ".files");
    Shell("mkdir " + Quoted(work) + " && cd " + Quoted(work) + " && (" + make + ") >/dev/null 2>&1", &ok);
    ASSERT_TRUE(ok) << image.make;
    Shell("fiwalk -X " + Quoted(path + ".xml") + " " + Quoted(path) + " 2>/dev/null", &ok);
    ASSERT_TRUE(ok) << "fiwalk of " << image.name;
    images.push_back(path);
  }
  std::vector<std::string> args = {"catalog", "--catalog=" + folder / "box.xml"};
  args.insert(args.end(), images.begin(), images.end());
  const auto run = RunZeb(args);
  ASSERT_EQ(run.status, 0) << run.err;
  const std::vector<Objects> ours = Volumes(folder / "box.xml");
  ASSERT_EQ(ours.size(), images.size()) << "a volume a disk";
  for (size_t i = 0; i < images.size(); ++i) {
    SCOPED_TRACE(kImages[i].name);
    const std::vector<Objects> theirs = Volumes(images[i] + ".xml");
    ASSERT_EQ(theirs.size(), 1u);
    EXPECT_FALSE(theirs[0].empty()) << "fiwalk lists what the image holds";
    EXPECT_EQ(ours[i], theirs[0]);
  }
  // What is compared: a folder of several clusters, with its digests.
  std::istringstream many(ours[6].at("Many"));
  std::string type, md5, sha1, mtime;
  uint32_t size = 0;
  many >> type >> size >> md5 >> sha1 >> mtime;
  EXPECT_EQ(type + " " + std::to_string(md5.size()) + " " + std::to_string(sha1.size()), "d 32 40")
      << many.str();
  EXPECT_GT(size, 512u) << "60 long names take more than a cluster";
}

// A host name holds what XML must escape, and what it cannot hold at all:
// the document stays well-formed, and gives back the name, tab, line end
// and carriage return included; a control character and a byte that is no
// UTF-8 become U+FFFD.
TEST(ForensicXml, NamesAreEscapedAndTheDocumentStaysWellFormed) {
  TempFolder folder;
  DiskRecord disk;
  disk.disk = "box & <disks>";
  disk.ok = true;
  CatalogFile file;
  file.directory = "\\";
  file.name = "TAB_TH~1";
  file.long_path = "\\tab\there\nline\rend\x01 & <a> 'b' \"c\" \xff";
  file.size = 1;
  disk.files = {file};
  std::string error;
  ASSERT_TRUE(WriteCatalog(folder / "c.xml", {disk}, error)) << error;
  xmlDoc* document = xmlReadFile((folder / "c.xml").c_str(), nullptr, XML_PARSE_NONET);
  ASSERT_NE(document, nullptr) << testing::ReadFile(folder / "c.xml");
  xmlNode* volume = Children(xmlDocGetRootElement(document), "volume").at(0);
  EXPECT_EQ(Text(Children(Children(volume, "fileobject").at(0), "filename").at(0)),
            "tab\there\nline\rend\uFFFD & <a> 'b' \"c\" \uFFFD");
  EXPECT_EQ(Text(Children(volume, "disk").at(0)), disk.disk);
  xmlFreeDoc(document);
}

}  // namespace
}  // namespace zeb
