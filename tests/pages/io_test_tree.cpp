#include "tests/pages/io_test_tree.h"

#include <fstream>
#include <initializer_list>
#include <tuple>

#include "collectors/devices/usb_tree.h"
#include "platform/input_output_json.h"
#include "platform/linux/linux_input_output.h"
#include "platform/service_hooks.h"
#include "tests/support/test_services.h"

namespace tavrin::testing {
namespace {

namespace fs = std::filesystem;
using platform::Answer;

void Put(const fs::path& root, const std::string& path, const std::string& content) {
  const fs::path file = root / path.substr(1);
  fs::create_directories(file.parent_path());
  std::ofstream(file, std::ios::binary) << content;
}

void Link(const fs::path& root, const std::string& path, const std::string& target) {
  const fs::path link = root / path.substr(1);
  fs::create_directories(link.parent_path());
  fs::create_symlink(target, link);
}

std::string Bytes(std::initializer_list<int> values) {
  std::string b;
  for (int v : values) b += static_cast<char>(v);
  return b;
}

constexpr const char* kController = "/sys/devices/pci0000:00/0000:00:14.0";

// One USB device folder with its attributes, and its link in the bus's device list.
void Device(const fs::path& root, const std::string& sysPath, const std::string& name,
            const std::string& descriptors, const std::string& product,
            const std::string& manufacturer, const std::string& serial, const std::string& speed,
            int devnum) {
  const std::string dir = std::string(kController) + sysPath;
  Put(root, dir + "/descriptors", descriptors);
  if (!product.empty()) Put(root, dir + "/product", product + "\n");
  if (!manufacturer.empty()) Put(root, dir + "/manufacturer", manufacturer + "\n");
  if (!serial.empty()) Put(root, dir + "/serial", serial + "\n");
  Put(root, dir + "/speed", speed + "\n");
  Put(root, dir + "/busnum",
      (name.rfind("usb", 0) == 0 ? name.substr(3, 1) : name.substr(0, 1)) + "\n");
  Put(root, dir + "/devnum", std::to_string(devnum) + "\n");
  Link(root, "/sys/bus/usb/devices/" + name, "../../../devices/pci0000:00/0000:00:14.0" + sysPath);
}

void Interface(const fs::path& root, const std::string& sysPath, const std::string& name,
               const std::string& cls, const std::string& driver) {
  const std::string dir = std::string(kController) + sysPath;
  Put(root, dir + "/bInterfaceClass", cls + "\n");
  Link(root, dir + "/driver", "../../../../../../../bus/usb/drivers/" + driver);
  Link(root, "/sys/bus/usb/devices/" + name, "../../../devices/pci0000:00/0000:00:14.0" + sysPath);
}

}  // namespace

void WriteIoTestTree(const fs::path& root) {
  // USB: root hub of bus 1, a hub on its port 1, a keyboard on port 2 and a stick on port 3
  // of that hub; bus 2 is the same controller's empty SuperSpeed root hub.
  Link(root, std::string(kController) + "/driver", "../../../bus/pci/drivers/xhci_hcd");
  Device(root, "/usb1", "usb1",
         Bytes({0x12, 0x01, 0x00, 0x02, 0x09, 0x00, 0x01, 0x40, 0x6b, 0x1d, 0x02,
                0x00, 0x01, 0x06, 0x03, 0x02, 0x01, 0x01, 0x09, 0x02, 0x19, 0x00,
                0x01, 0x01, 0x00, 0xe0, 0x00, 0x09, 0x04, 0x00, 0x00, 0x01, 0x09,
                0x00, 0x00, 0x00, 0x07, 0x05, 0x81, 0x03, 0x04, 0x00, 0x0c}),
         "xHCI Host Controller", "Linux 6.1.0-18-amd64 xhci-hcd", "0000:00:14.0", "480", 1);
  Interface(root, "/usb1/1-0:1.0", "1-0:1.0", "09", "hub");
  Put(root, std::string(kController) + "/usb1/maxchild", "12\n");
  // The controller's SuperSpeed ports are a second root hub, with nothing plugged in.
  Device(root, "/usb2", "usb2",
         Bytes({0x12, 0x01, 0x00, 0x03, 0x09, 0x00, 0x03, 0x09, 0x6b, 0x1d, 0x03, 0x00, 0x01,
                0x06, 0x03, 0x02, 0x01, 0x01, 0x09, 0x02, 0x1f, 0x00, 0x01, 0x01, 0x00, 0xe0,
                0x00, 0x09, 0x04, 0x00, 0x00, 0x01, 0x09, 0x00, 0x00, 0x00, 0x07, 0x05, 0x81,
                0x03, 0x04, 0x00, 0x0c, 0x06, 0x30, 0x00, 0x00, 0x02, 0x00}),
         "xHCI Host Controller", "Linux 6.1.0-18-amd64 xhci-hcd", "0000:00:14.0", "5000", 1);
  Interface(root, "/usb2/2-0:1.0", "2-0:1.0", "09", "hub");
  Put(root, std::string(kController) + "/usb2/maxchild", "4\n");
  Device(root, "/usb1/1-1", "1-1",
         Bytes({0x12, 0x01, 0x00, 0x02, 0x09, 0x00, 0x01, 0x40, 0xe3, 0x05, 0x08,
                0x06, 0x60, 0x88, 0x00, 0x01, 0x00, 0x01, 0x09, 0x02, 0x19, 0x00,
                0x01, 0x01, 0x00, 0xe0, 0x32, 0x09, 0x04, 0x00, 0x00, 0x01, 0x09,
                0x00, 0x00, 0x00, 0x07, 0x05, 0x81, 0x03, 0x01, 0x00, 0x0c}),
         "USB2.0 Hub", "", "", "480", 2);
  Interface(root, "/usb1/1-1/1-1:1.0", "1-1:1.0", "09", "hub");
  Put(root, std::string(kController) + "/usb1/1-1/maxchild", "4\n");
  Device(root, "/usb1/1-1/1-1.2", "1-1.2",
         Bytes({0x12, 0x01, 0x10, 0x01, 0x00, 0x00, 0x00, 0x08, 0x6d, 0x04, 0x1c, 0xc3, 0x10,
                0x64, 0x01, 0x02, 0x00, 0x01, 0x09, 0x02, 0x3b, 0x00, 0x02, 0x01, 0x03, 0xa0,
                0x2d, 0x09, 0x04, 0x00, 0x00, 0x01, 0x03, 0x01, 0x01, 0x00, 0x09, 0x21, 0x10,
                0x01, 0x00, 0x01, 0x22, 0x41, 0x00, 0x07, 0x05, 0x81, 0x03, 0x08, 0x00, 0x0a,
                0x09, 0x04, 0x01, 0x00, 0x01, 0x03, 0x00, 0x00, 0x00, 0x09, 0x21, 0x10, 0x01,
                0x00, 0x01, 0x22, 0x9f, 0x00, 0x07, 0x05, 0x82, 0x03, 0x04, 0x00, 0x0a}),
         "USB Keyboard", "Logitech", "", "1.5", 3);
  Interface(root, "/usb1/1-1/1-1.2/1-1.2:1.0", "1-1.2:1.0", "03", "usbhid");
  Interface(root, "/usb1/1-1/1-1.2/1-1.2:1.1", "1-1.2:1.1", "03", "usbhid");
  Device(root, "/usb1/1-1/1-1.3", "1-1.3",
         Bytes({0x12, 0x01, 0x00, 0x02, 0x00, 0x00, 0x00, 0x40, 0x81, 0x07, 0x67, 0x55, 0x26,
                0x01, 0x01, 0x02, 0x03, 0x01, 0x09, 0x02, 0x20, 0x00, 0x01, 0x01, 0x00, 0x80,
                0x32, 0x09, 0x04, 0x00, 0x00, 0x02, 0x08, 0x06, 0x50, 0x00, 0x07, 0x05, 0x81,
                0x02, 0x00, 0x02, 0x00, 0x07, 0x05, 0x02, 0x02, 0x00, 0x02, 0x00}),
         "Cruzer Blade", "SanDisk", "4C530001230512117433", "480", 4);
  const std::string stick = "/usb1/1-1/1-1.3/1-1.3:1.0";
  Interface(root, stick, "1-1.3:1.0", "08", "usb-storage");
  Put(root,
      std::string(kController) + stick + "/host3/target3:0:0/3:0:0:0/block/sdb/sdb1/partition",
      "1\n");
  Put(root, "/proc/self/mounts",
      "sysfs /sys sysfs rw 0 0\n/dev/sdb1 /media/tester/CRUZER\\040BLADE vfat rw 0 0\n");
  // A parallel port with a printer that answered the driver's probe.
  const std::string parport = "/proc/sys/dev/parport/parport0/";
  Put(root, parport + "base-addr", "888\t1912\n");
  Put(root, parport + "irq", "7\n");
  Put(root, parport + "dma", "-1\n");
  Put(root, parport + "modes", "PCSPP,TRISTATE,COMPAT,EPP,ECP\n");
  Put(root, parport + "autoprobe",
      "CLASS:PRINTER;\nMODEL:LaserJet 4;\nMANUFACTURER:Hewlett-Packard;\n");
  Put(root, parport + "devices/active", "lp0\n");
  Put(root, "/usr/share/misc/usb.ids",
      "# excerpt\n"
      "05e3  Genesys Logic, Inc.\n\t0608  Hub\n"
      "046d  Logitech, Inc.\n\tc31c  Keyboard K120\n"
      "0781  SanDisk Corp.\n\t5567  Cruzer Blade\n"
      "1d6b  Linux Foundation\n\t0002  2.0 root hub\n"
      "C 03  Human Interface Device\n\t01  Boot Interface Subclass\n\t\t01  Keyboard\n"
      "C 08  Mass Storage\n\t06  SCSI\n\t\t50  Bulk-Only\n"
      "C 09  Hub\n\t00  Unused\n\t\t00  Full speed (or root) hub\n");

  // Sound: one card with analog playback and capture and a digital output.
  Put(root, "/proc/asound/cards",
      " 0 [PCH            ]: HDA-Intel - HDA Intel PCH\n"
      "                      HDA Intel PCH at 0xf7f10000 irq 33\n");
  Put(root, "/proc/asound/pcm",
      "00-00: ALC892 Analog : ALC892 Analog : playback 1 : capture 1\n"
      "00-03: HDMI 0 : HDMI 0 : playback 1\n");
  Put(root, "/proc/asound/devices",
      "  1:        : sequencer\n  2: [ 0- 0]: digital audio playback\n"
      "  3: [ 0- 0]: digital audio capture\n  4: [ 0- 3]: digital audio playback\n"
      "  5: [ 0]   : control\n 33:        : timer\n");
  Put(root, "/proc/asound/version", "Advanced Linux Sound Architecture Driver Version k6.1.0.\n");
  Put(root, "/proc/asound/card0/id", "PCH\n");
  Link(root, "/sys/class/sound/card0/device/driver/module", "../../../../module/snd_hda_intel");

  // Power: a discharging battery and the mains supply it is not plugged into.
  Put(root, "/sys/class/power_supply/BAT0/uevent",
      "POWER_SUPPLY_NAME=BAT0\nPOWER_SUPPLY_TYPE=Battery\nPOWER_SUPPLY_STATUS=Discharging\n"
      "POWER_SUPPLY_PRESENT=1\nPOWER_SUPPLY_TECHNOLOGY=Li-ion\nPOWER_SUPPLY_CYCLE_COUNT=312\n"
      "POWER_SUPPLY_VOLTAGE_MIN_DESIGN=11400000\nPOWER_SUPPLY_VOLTAGE_NOW=11850000\n"
      "POWER_SUPPLY_POWER_NOW=9500000\nPOWER_SUPPLY_ENERGY_FULL_DESIGN=57000000\n"
      "POWER_SUPPLY_ENERGY_FULL=51300000\nPOWER_SUPPLY_ENERGY_NOW=38475000\n"
      "POWER_SUPPLY_CAPACITY=75\nPOWER_SUPPLY_CAPACITY_LEVEL=Normal\n"
      "POWER_SUPPLY_MODEL_NAME=5B10W13975\nPOWER_SUPPLY_MANUFACTURER=SMP\n"
      "POWER_SUPPLY_SERIAL_NUMBER=1234\n");
  Put(root, "/sys/class/power_supply/AC/uevent",
      "POWER_SUPPLY_NAME=AC\nPOWER_SUPPLY_TYPE=Mains\nPOWER_SUPPLY_ONLINE=0\n");
  const std::string cpu = "/sys/devices/system/cpu/cpu0";
  Put(root, cpu + "/cpufreq/scaling_cur_freq", "1200000\n");
  Put(root, cpu + "/cpufreq/cpuinfo_max_freq", "3400000\n");
  Put(root, cpu + "/cpufreq/scaling_max_freq", "3400000\n");
  Put(root, cpu + "/cpufreq/scaling_governor", "powersave\n");
  Put(root, cpu + "/cpufreq/scaling_driver", "intel_pstate\n");
  for (auto [n, name, latency, usage] :
       {std::tuple{0, "POLL", 0, 120}, std::tuple{1, "C1", 2, 5400},
        std::tuple{2, "C6", 85, 910}}) {
    const std::string s = cpu + "/cpuidle/state" + std::to_string(n);
    Put(root, s + "/name", std::string(name) + "\n");
    Put(root, s + "/latency", std::to_string(latency) + "\n");
    Put(root, s + "/usage", std::to_string(usage) + "\n");
    Put(root, s + "/time", "1000\n");
    Put(root, s + "/disable", "0\n");
  }
}

std::string IoTestTreeAnswers(const fs::path& root) {
  using nlohmann::json;
  platform::BluetoothRecord bt;
  bt.adapters.push_back({"hci0", "00:1A:7D:DA:71:13", "laptop", true});
  platform::BluetoothDeviceRecord headset;
  headset.adapter = "hci0";
  headset.address = "A0:B1:C2:D3:E4:F5";
  headset.name = "WH-1000XM4";
  headset.deviceClass = 0x240404;
  headset.paired = headset.trusted = headset.connected = true;
  bt.devices.push_back(headset);
  platform::BluetoothDeviceRecord nameless;
  nameless.adapter = "hci0";
  nameless.address = "11:22:33:44:55:66";
  bt.devices.push_back(nameless);
  bt.service = platform::Provenance::Answered("org.bluez");
  platform::PrinterRecord printer;
  printer.name = "Office_Laser";
  printer.isDefault = true;
  printer.options = {{"printer-make-and-model", "HP LaserJet Pro M404"},
                     {"device-uri", "ipp://scan:secret@printer.local/ipp/print"},
                     {"printer-info", "Office laser"},
                     {"printer-location", "Room 2.14"},
                     {"printer-is-shared", "false"},
                     {"printer-state", "3"},
                     {"printer-state-reasons", "none"}};
  auto files = std::make_shared<platform::FileReader>(root);
  auto devices = platform::MakeLinuxUsbService(files, nullptr)->Devices();
  auto ids = platform::UsbIdFileProbe(files)(collectors::usb::IdKeysOf(devices.value_or({})));
  json j = json::object();
  j["UsbIds"] = platform::AnswerToJson(ids, [](const std::string& s) { return json(s); });
  j["SoundServer"] =
      platform::AnswerToJson(Answer<std::string>::Of("PipeWire", "/run/user/1000/pipewire-0"),
                             [](const std::string& s) { return json(s); });
  j["Bluetooth"] = platform::AnswerToJson(Answer<platform::BluetoothRecord>::Of(bt, "org.bluez"),
                                          [](const auto& r) { return platform::ToJson(r); });
  j["Printers"] = platform::AnswerToJson(
      Answer<std::vector<platform::PrinterRecord>>::Of({printer}, "CUPS scheduler"),
      [](const auto& l) { return platform::ToJson(l); });
  j["PowerEstimates"] = platform::AnswerToJson(
      Answer<platform::PowerEstimates>::Fail(platform::Status::Missing, "UPower", "no system bus"),
      [](const auto& e) { return platform::ToJson(e); });
  return j.dump(1);
}

std::shared_ptr<const platform::Services> IoTestTreeServices(const fs::path& root) {
  auto base = MakeTestServices(root);
  auto services = std::make_shared<platform::Services>(*base);
  // The fixed answers go through the same reader a snapshot uses; the files are read live.
  const fs::path answers = root / "io-answers";
  fs::create_directories(answers);
  std::ofstream(answers / platform::kInputOutputFile) << IoTestTreeAnswers(root);
  std::vector<std::string> warnings;
  platform::LoadRecordedInputOutput(answers, *services, warnings);
  platform::AddLinuxPorts(*services);
  services->usb =
      platform::MakeLinuxUsbService(services->files, platform::UsbIdFileProbe(services->files));
  return services;
}

void WriteIoTestSnapshot(const fs::path& dir) {
  WriteIoTestTree(dir / "files");
  std::ofstream(dir / platform::kInputOutputFile) << IoTestTreeAnswers(dir / "files");
  std::ofstream(dir / "snapshot.json")
      << R"({"format": "tavrin-snapshot", "version": 1, "origin": "I/O test tree"})" << '\n';
}

}  // namespace tavrin::testing
