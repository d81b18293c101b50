/*
 * Tests the POSIX trust checks, each of which returns no value when a file, link or folder may be
 * used and otherwise a non-empty reason. The table tests feed made-up Ownership records, meaning
 * owner, group and mode, to FileDistrust, LinkDistrust and RelativeNameDistrust on behalf of one
 * user who belongs to two groups. The on-disk fixture builds real folders, files and links with
 * chown. It therefore runs only as root, and it passes whole paths to DefinitionFileDistrust,
 * which also follows link chains. The last test changes the working folder and restores it before
 * checking CurrentFolderDistrust.
 */
#include "platform/sys/posix/trust.h"
#include "posix/PosixSupport.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <optional>
#include <sys/stat.h>

using namespace platform;
using testsupport::kNobody;
using testsupport::TempDir;
using testsupport::WriteFile;

namespace {

// kTheUser belongs to kOwnGroup and kTeam but not to kStrangers, so a group-shared file counts
// only through kTeam.
constexpr uid_t kUser = 1000, kOther = 1001, kRoot = 0;
constexpr gid_t kOwnGroup = 1000, kTeam = 50, kStrangers = 60;

// The file-type bits are ORed onto the permissions, so File(kUser, kOwnGroup, 0600) carries the
// mode S_IFREG|0600.
Ownership File(uid_t owner, gid_t group, mode_t perms) {
  return {owner, group, static_cast<mode_t>(S_IFREG | perms)};
}
Ownership Folder(uid_t owner, gid_t group, mode_t perms) {
  return {owner, group, static_cast<mode_t>(S_IFDIR | perms)};
}

const TrustingUser kTheUser{kUser, {kOwnGroup, kTeam}};

TEST(TrustTest, DefinitionFileTable) {
  const Ownership home = Folder(kUser, kOwnGroup, 0755);
  // 02775 is a setgid, group-writable folder, 01777 is world-writable with the sticky bit, and
  // openNoSticky is world-writable without it.
  const Ownership team = Folder(kRoot, kTeam, 02775);
  const Ownership tmp = Folder(kRoot, kRoot, 01777);
  const Ownership openNoSticky = Folder(kOther, kOther, 0777);
  const struct {
    const char *name;
    Ownership file, folder;
    bool used;
  } cases[] = {
      {"own, private", File(kUser, kOwnGroup, 0600), home, true},
      {"own, group may write", File(kUser, kTeam, 0664), team, true},
      {"root's", File(kRoot, kRoot, 0644), Folder(kRoot, kRoot, 0755), true},
      {"own in /tmp", File(kUser, kOwnGroup, 0644), tmp, true},
      {"root's in /tmp", File(kRoot, kRoot, 0644), tmp, true},
      {"own, anyone may write", File(kUser, kOwnGroup, 0666), home, false},
      {"root's, anyone may write", File(kRoot, kRoot, 0646), home, false},
      {"another's, shared through a group of the user's", File(kOther, kTeam, 0664), team, true},
      {"another's, group read only", File(kOther, kTeam, 0644), team, true},
      {"another's, through a group the user is not in", File(kOther, kStrangers, 0664),
       Folder(kRoot, kStrangers, 0775), false},
      {"another's, readable by all in their own folder", File(kOther, kOther, 0644),
       Folder(kOther, kOther, 0755), false},
      {"another's, group-shared, in /tmp", File(kOther, kTeam, 0664), tmp, false},
      {"another's, group-shared, folder open without sticky bit", File(kOther, kTeam, 0664),
       openNoSticky, false},
      {"another's, group-shared, anyone may write", File(kOther, kTeam, 0666), team, false},
      {"another's in /tmp", File(kOther, kOther, 0644), tmp, false},
  };
  for (const auto &c : cases) {
    const std::optional<std::string> why = FileDistrust(c.file, c.folder, kTheUser);
    // The check passes when "no reason" matches used; a failure prints the case name and either
    // the reason or "used".
    EXPECT_EQ(!why.has_value(), c.used) << c.name << ": " << why.value_or("used");
    if (why) {
      // A distrusted verdict must come with a non-empty reason that can be shown.
      EXPECT_FALSE(why->empty()) << c.name;
    }
  }
}

// Each kind of distrust has its own exact reason text, and these texts are what the on-disk table
// expects.
TEST(TrustTest, ReasonsTellWhatIsWrong) {
  const Ownership team = Folder(kRoot, kTeam, 02775);
  EXPECT_EQ(FileDistrust(File(kUser, kOwnGroup, 0666), team, kTheUser),
            "だれでも書き込めるファイルです");
  EXPECT_EQ(FileDistrust(File(kOther, kTeam, 0644), Folder(kRoot, kRoot, 01777), kTheUser),
            "だれでも書き込めるフォルダにある、他のユーザーのファイルです");
  EXPECT_EQ(FileDistrust(File(kOther, kStrangers, 0644), team, kTheUser),
            "他のユーザーのファイルで、このユーザーのグループで共有されてもいません");
  EXPECT_EQ(LinkDistrust({kOther, kTeam, S_IFLNK | 0777}, kTheUser),
            "他のユーザーのシンボリックリンクです");
  EXPECT_EQ(RelativeNameDistrust(Folder(kRoot, kRoot, 01777)),
            "だれでも書き込めるフォルダでは、相対パスのプログラムを起動しません");
}

// A link is followed when the user or root owns it, whatever its group. A folder allows relative
// names only when no one outside the owner and group may write to it: 0757 fails even though the
// user owns it.
TEST(TrustTest, LinksAndRelativeNamesTable) {
  const struct {
    const char *name;
    uid_t owner;
    bool followed;
  } links[] = {{"own", kUser, true}, {"root's", kRoot, true}, {"another's", kOther, false}};
  for (const auto &c : links)
    EXPECT_EQ(!LinkDistrust({c.owner, kTeam, S_IFLNK | 0777}, kTheUser), c.followed) << c.name;

  const struct {
    const char *name;
    Ownership folder;
    bool started;
  } folders[] = {
      {"home", Folder(kUser, kOwnGroup, 0755), true},
      {"group folder", Folder(kRoot, kTeam, 02775), true},
      {"/tmp", Folder(kRoot, kRoot, 01777), false},
      {"open without sticky bit", Folder(kUser, kOwnGroup, 0777), false},
      {"own, yet anyone may write", Folder(kUser, kOwnGroup, 0757), false},
  };
  for (const auto &c : folders)
    EXPECT_EQ(!RelativeNameDistrust(c.folder), c.started) << c.name;
}

// The same rules on real files: owners are set with chown, which needs root.
class TrustOnDiskTest : public ::testing::Test {
protected:
  // Only root can give files to another owner. The chmod makes the scratch folder itself 0755, so
  // it is not world-writable.
  void SetUp() override {
    if (::geteuid() != 0)
      GTEST_SKIP() << "files of another owner need root to make";
    ::chmod(dir_.path().c_str(), 0755);
  }
  // A folder of the given mode and owner inside the scratch folder.
  std::string MakeFolder(const std::string &name, mode_t mode, uid_t owner = 0) {
    const std::string path = dir_ / name;
    ::mkdir(path.c_str(), mode);
    ::chmod(path.c_str(), mode);
    // lchown gives both uid and gid the owner's number and changes the entry itself. For a link,
    // that is the link and not its target.
    EXPECT_EQ(::lchown(path.c_str(), owner, owner), 0);
    return path;
  }
  std::string MakeFile(const std::string &path, mode_t mode, uid_t owner = 0,
                       std::optional<gid_t> group = std::nullopt) {
    WriteFile(path, "");
    ::chmod(path.c_str(), mode);
    // With no group given, the group id equals the owner id. So owner 0 gives group 0, root's
    // group.
    EXPECT_EQ(::lchown(path.c_str(), owner, group.value_or(owner)), 0);
    return path;
  }
  std::string MakeLink(const std::string &target, const std::string &path, uid_t owner = 0) {
    EXPECT_EQ(::symlink(target.c_str(), path.c_str()), 0);
    // Only lchown makes the link itself belong to owner, and the link cases depend on that owner.
    EXPECT_EQ(::lchown(path.c_str(), owner, owner), 0);
    return path;
  }
  TempDir dir_;
};

TEST_F(TrustOnDiskTest, DefinitionFileTable) {
  // Root runs these: root's files pass, nobody's are another user's.
  const std::string own = MakeFolder("own", 0755);
  const std::string open = MakeFolder("open", 01777);
  const std::string theirs = MakeFolder("theirs", 0755, kNobody);
  // Root's private target file, which the link cases point at.
  const std::string secret = MakeFile(own + "/secret", 0600);
  const struct {
    const char *name;
    std::string path;
    std::optional<std::string> why;
  } cases[] = {
      {"own file", MakeFile(own + "/SetKolvo.def", 0644), std::nullopt},
      {"missing file", own + "/missing.def", std::nullopt},
      {"own file anyone may write", MakeFile(own + "/open.def", 0666),
       "だれでも書き込めるファイルです"},
      {"another's file in an open folder", MakeFile(open + "/SetKolvo.def", 0644, kNobody),
       "だれでも書き込めるフォルダにある、他のユーザーのファイルです"},
      {"another's file in their folder", MakeFile(theirs + "/SetKolvo.def", 0644, kNobody),
       "他のユーザーのファイルで、このユーザーのグループで共有されてもいません"},
      {"another's, shared through root's group", MakeFile(theirs + "/shared.def", 0664, kNobody, 0),
       std::nullopt},
      {"own link to own file", MakeLink(secret, own + "/link.def"), std::nullopt},
      {"relative own link", MakeLink("secret", own + "/relative.def"), std::nullopt},
      {"another's link to the user's file", MakeLink(secret, open + "/planted.def", kNobody),
       "他のユーザーのシンボリックリンクです"},
      {"another's dangling link", MakeLink(own + "/new.def", open + "/dangling.def", kNobody),
       "他のユーザーのシンボリックリンクです"},
      {"own link to a link of another's", MakeLink(open + "/planted.def", own + "/chain.def"),
       "他のユーザーのシンボリックリンクです"},
      {"own link to another's file", MakeLink(theirs + "/SetKolvo.def", own + "/to-theirs.def"),
       "他のユーザーのファイルで、このユーザーのグループで共有されてもいません"},
  };
  // A missing file gives no reason. A link chain is judged at every step: an own link to another's
  // link fails on that link, and an own link to another's file fails on the file.
  for (const auto &c : cases)
    EXPECT_EQ(DefinitionFileDistrust(c.path), c.why) << c.name;
}

// Runs without root, since the current user owns both folders; open is made 01777 after mkdir so
// that the umask cannot strip the bits.
TEST(TrustTest, RelativeNamesFollowTheCurrentFolder) {
  TempDir dir;
  const std::string own = dir / "own", open = dir / "open";
  ::mkdir(own.c_str(), 0755);
  ::mkdir(open.c_str(), 0755);
  ::chmod(open.c_str(), 01777);
  // The working folder is saved and restored before the checks, so later tests do not run inside
  // the temporary folder.
  const std::filesystem::path before = std::filesystem::current_path();
  std::filesystem::current_path(own);
  const std::optional<std::string> inOwn = CurrentFolderDistrust();
  std::filesystem::current_path(open);
  const std::optional<std::string> inOpen = CurrentFolderDistrust();
  std::filesystem::current_path(before);
  // The own 0755 folder allows relative names, while the world-writable open folder refuses them.
  EXPECT_EQ(inOwn, std::nullopt);
  EXPECT_EQ(inOpen, "だれでも書き込めるフォルダでは、相対パスのプログラムを起動しません");
}

} // namespace
