// The input/output services on bad input: a device unplugged during the walk, descriptors
// this user may not read, a system bus that never answers, no print scheduler.
#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>

#include "collectors/devices/usb_tree.h"
#include "collectors/devices/vsi_bluetooth.h"
#include "collectors/system/vsi_printers.h"
#include "platform/linux/linux_input_output.h"
#include "platform/printers.h"
#include "tests/pages/io_test_tree.h"
#include "tests/support/test_services.h"

namespace tavrin::platform {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// Descriptors files answer "permission denied", as they do for some users on some systems.
class NoDescriptors : public FileReader {
 public:
  using FileReader::FileReader;
  Answer<std::string> ReadFile(std::string_view path, std::size_t limit) const override {
    if (path.ends_with("/descriptors"))
      return Answer<std::string>::Fail(Status::PermissionDenied, std::string(path),
                                       "Permission denied");
    return FileReader::ReadFile(path, limit);
  }
};

TEST(UsbService, DeviceUnpluggedDuringTheWalkIsLeftOut) {
  testing::TempDir dir;
  testing::WriteIoTestTree(dir.path());
  // Listed by the bus, but its folder is already gone.
  fs::create_directory_symlink("../../../devices/pci0000:00/0000:00:14.0/usb1/1-1/1-1.4",
                               dir.path() / "sys/bus/usb/devices/1-1.4");
  auto usb = MakeLinuxUsbService(std::make_shared<FileReader>(dir.path()), nullptr);
  auto devices = usb->Devices();
  ASSERT_TRUE(devices);
  std::vector<std::string> names;
  for (const auto& d : *devices) names.push_back(d.name);
  EXPECT_EQ(names, (std::vector<std::string>{"1-1", "1-1.2", "1-1.3", "usb1", "usb2"}));
  EXPECT_EQ((*devices)[2].interfaces.at(0).blockDevices.at(0).mountPoints,
            (std::vector<std::string>{"/media/tester/CRUZER BLADE"}));
}

TEST(UsbService, UnreadableDescriptorsFallBackToTheKernelsAttributes) {
  testing::TempDir dir;
  testing::WriteIoTestTree(dir.path());
  const std::string stick = "sys/devices/pci0000:00/0000:00:14.0/usb1/1-1/1-1.3/";
  for (auto [name, value] : {std::pair{"idVendor", "0781"}, std::pair{"idProduct", "5567"},
                             std::pair{"version", " 2.00"}, std::pair{"bMaxPower", "100mA"},
                             std::pair{"bDeviceClass", "00"}})
    std::ofstream(dir.path() / stick / name) << value << "\n";
  auto usb = MakeLinuxUsbService(std::make_shared<NoDescriptors>(dir.path()), nullptr);
  auto devices = usb->Devices();
  ASSERT_TRUE(devices);
  const auto nodes = collectors::usb::BuildTree(*devices, collectors::IdDatabaseNames());
  const auto it =
      std::find_if(nodes.begin(), nodes.end(), [](const auto& n) { return n.KeyName == "1-1.3"; });
  ASSERT_NE(it, nodes.end());
  EXPECT_EQ(it->DescriptorSource.status, Status::PermissionDenied);
  EXPECT_EQ(it->VendorID, 0x0781);
  EXPECT_EQ(it->ProductID, 0x5567);
  EXPECT_EQ(it->MajorVersion, 2);
  EXPECT_EQ(it->MaxPowerMilliamps, 100u);
  EXPECT_EQ(it->Product, "Cruzer Blade");
  EXPECT_EQ(it->Storage.size(), 1u);
}

// A system bus that takes connections and never says a word.
class SilentBus {
 public:
  SilentBus() {
    path_ = (dir_.path() / "bus").string();
    fd_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un a{};
    a.sun_family = AF_UNIX;
    std::snprintf(a.sun_path, sizeof a.sun_path, "%s", path_.c_str());
    if (::bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || ::listen(fd_, 8) != 0)
      ADD_FAILURE() << "cannot listen on " << path_;
    const char* old = std::getenv("DBUS_SYSTEM_BUS_ADDRESS");
    if (old) saved_ = old;
    had_ = old != nullptr;
    ::setenv("DBUS_SYSTEM_BUS_ADDRESS", ("unix:path=" + path_).c_str(), 1);
  }
  ~SilentBus() {
    if (had_) {
      ::setenv("DBUS_SYSTEM_BUS_ADDRESS", saved_.c_str(), 1);
    } else {
      ::unsetenv("DBUS_SYSTEM_BUS_ADDRESS");
    }
    ::close(fd_);  // the abandoned call sees the connection reset and ends
  }

 private:
  testing::TempDir dir_;
  std::string path_, saved_;
  bool had_ = false;
  int fd_ = -1;
};

TEST(BusProbes, SystemBusThatDoesNotAnswerTimesOut) {
  SilentBus bus;
  const auto start = std::chrono::steady_clock::now();
  auto bluetooth = BluezProbe(300ms)();
  auto power = UpowerProbe(300ms)();
  const auto took = std::chrono::steady_clock::now() - start;
  EXPECT_EQ(bluetooth.source.status, Status::TimedOut) << bluetooth.source.Explain();
  EXPECT_EQ(power.source.status, Status::TimedOut) << power.source.Explain();
  EXPECT_LT(took, 3s);

  // Without the service the adapters in sysfs still show, with the reason beside them.
  testing::TempDir dir;
  fs::create_directories(dir.path() / "sys/class/bluetooth/hci0");
  auto service = MakeLinuxBluetoothService(std::make_shared<FileReader>(dir.path()),
                                           [&] { return bluetooth; });
  auto answer = service->Bluetooth();
  ASSERT_TRUE(answer);
  ASSERT_EQ(answer->adapters.size(), 1u);
  EXPECT_EQ(answer->service.status, Status::TimedOut);
}

TEST(PrinterProbe, SchedulerThatIsNotRunningIsSaidSo) {
  if (fs::exists("/run/cups/cups.sock") || fs::exists("/var/run/cups/cups.sock"))
    GTEST_SKIP() << "a scheduler runs here";
  const char* old = std::getenv("CUPS_SERVER");
  const std::string saved = old ? old : "";
  ::unsetenv("CUPS_SERVER");
  auto answer = CupsProbe(2s)();
  EXPECT_FALSE(answer);
  EXPECT_EQ(answer.source.status, Status::Missing);
  EXPECT_NE(answer.source.Explain().find("not running"), std::string::npos);
  if (old) ::setenv("CUPS_SERVER", saved.c_str(), 1);
}

TEST(PrinterRecords, CredentialsInDeviceAddressesAreNeverShown) {
  EXPECT_EQ(UriWithoutCredentials("ipp://scan:secret@printer.local/ipp/print"),
            "ipp://printer.local/ipp/print");
  EXPECT_EQ(UriWithoutCredentials("smb://DOMAIN;ann:pw@server/queue"), "smb://server/queue");
  EXPECT_EQ(UriWithoutCredentials("usb://HP/LaserJet?serial=1"), "usb://HP/LaserJet?serial=1");
  EXPECT_EQ(UriWithoutCredentials("socket://10.0.0.5:9100/a@b"), "socket://10.0.0.5:9100/a@b");
  EXPECT_EQ(UriWithoutCredentials("parallel:/dev/lp0"), "parallel:/dev/lp0");
}

TEST(BluetoothRecords, AddressesAndNamelessDevices) {
  EXPECT_EQ(collectors::BluetoothAddressText({0x11, 0x22, 0x33, 0x44, 0x55, 0x66}),
            "66:55:44:33:22:11");
  EXPECT_EQ(collectors::MajorDeviceClassName(0x240404), "Audio/Video");
  EXPECT_EQ(collectors::MajorDeviceClassName(0x1F00), "Uncategorized");
  EXPECT_EQ(collectors::MajorDeviceClassName(0x0C00), "");
}

}  // namespace
}  // namespace tavrin::platform
