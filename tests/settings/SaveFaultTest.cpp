// The settings file on a small volume of its own: a full disk, a file-size limit, a read-only
// folder and a folder in the way each leave the old file byte for byte, the store modified and the
// reason at hand; Copy and Rename onto a full disk keep the source.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include "../SmallVolume.h"
#include "Exception.h"
#include "ExtIniFile.h"
#include "TestApplication.h"

namespace {

const auto* const kEnvironment =
    testing::AddGlobalTestEnvironment(new TApplicationEnvironment<QCoreApplication>);

enum class Fault { DiskFull, SizeLimit, ReadOnlyFolder, FolderInTheWay };

std::unique_ptr<TExtIniFile> StoreOn(const QString& Path) {
  auto Store = std::make_unique<TExtIniFile>();
  Store->SetAutoUpdate(false);
  Store->SetDefaultFolder(TDefaultFolder::dfUser);
  Store->SetFileName(Path);
  return Store;
}

class SettingsSaveFault : public testing::TestWithParam<Fault> {
 protected:
  void SetUp() override {
    if (!Volume.Mounted()) GTEST_SKIP() << "mounting a small tmpfs needs root; save faults untested";
  }
  test::SmallVolume Volume{256};
};

TEST_P(SettingsSaveFault, KeepsTheOldFileAndTheChangesAndSaysWhy) {
  const QString Path = Volume.FilePath("Levelora.ini");
  if (GetParam() == Fault::FolderInTheWay) {
    ASSERT_TRUE(QDir().mkpath(Path + "/inside"));
  }
  {
    // A file well under any write buffer, as a real one is.
    auto Old = StoreOn(Path);
    for (int Index = 0; Index < 20; ++Index)
      Old->WriteInt("Forms", QString("Left.%1").arg(Index), Index * 10);
    Old->Update();
  }
  const QByteArray Before = test::FileBytes(Path);
  auto Store = StoreOn(Path);
  for (int Index = 0; Index < 200; ++Index)
    Store->WriteStr("Tools", QString("Name.%1").arg(Index), QString(40, u'x'));
  {
    std::optional<test::FileSizeLimit> Limit;
    switch (GetParam()) {
      case Fault::DiskFull:
        Volume.Fill();
        break;
      case Fault::SizeLimit:
        Limit.emplace(4096);
        break;
      case Fault::ReadOnlyFolder:
        ASSERT_TRUE(Volume.SetReadOnly(true));
        break;
      case Fault::FolderInTheWay:
        break;
    }
    Store->Update();
  }
  EXPECT_EQ(test::FileBytes(Path), Before);
  EXPECT_TRUE(Store->Modified());
  EXPECT_TRUE(Store->SaveError().startsWith(
      QStringLiteral("ファイル「%1」に保存できませんでした。").arg(Path)))
      << Store->SaveError().toStdString();
  if (GetParam() == Fault::FolderInTheWay) {
    EXPECT_TRUE(QFileInfo(Path + "/inside").isDir());
    return;
  }

  // Once the fault is gone the same store writes its content.
  QFile::remove(Volume.FilePath("filler"));
  Volume.SetReadOnly(false);
  Store->Update();
  EXPECT_TRUE(Store->SaveError().isEmpty()) << Store->SaveError().toStdString();
  EXPECT_FALSE(Store->Modified());
  EXPECT_EQ(StoreOn(Path)->ReadStr("Tools", "Name.199", ""), QString(40, u'x'));
}

INSTANTIATE_TEST_SUITE_P(Faults, SettingsSaveFault,
                         testing::Values(Fault::DiskFull, Fault::SizeLimit, Fault::ReadOnlyFolder,
                                         Fault::FolderInTheWay));

TEST(SettingsCopyAndRename, OntoAFullDiskThrowAndKeepTheSource) {
  test::SmallVolume Volume(256);
  if (!Volume.Mounted()) GTEST_SKIP() << "mounting a small tmpfs needs root; full disk untested";
  QTemporaryDir Home;
  const QString Source = Home.filePath("Levelora.ini");
  auto Store = StoreOn(Source);
  for (int Index = 0; Index < 100; ++Index) Store->WriteInt("Forms", QString::number(Index), Index);
  Store->Update();
  const QByteArray Before = test::FileBytes(Source);
  Volume.Fill();
  const QString Target = Volume.FilePath("moved.ini");

  EXPECT_THROW(Store->Copy(Target), Exception);
  EXPECT_THROW(Store->Rename(TDefaultFolder::dfUser, Target), Exception);
  EXPECT_EQ(test::FileBytes(Source), Before);
  EXPECT_EQ(Store->AbsoluteFileName(), Source);
  EXPECT_FALSE(QFileInfo::exists(Target));
}

}  // namespace
