// The machine description against reads of our own of /proc and uname, and
// the DRM cards and os-release of fixture folders.

#include "system-info.hpp"

#include <harness/test-env.h>

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSet>

#include <sys/utsname.h>

namespace {

// A file that can't be opened reads as an empty string, the same as an empty one. A failed read
// therefore shows up later, as a processor count of 0 or a pattern without a match.
QString read_text(const QString &path)
{
	QFile file(path);
	return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// Missing parent folders are made first, so a fixture file needs one call. ASSERT_TRUE returns
// only from this helper, which has to be void for it; the calling test goes on after a failure.
void write_text(const QString &path, const QByteArray &text)
{
	QDir().mkpath(QFileInfo(path).absolutePath());
	QFile file(path);
	ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
	file.write(text);
}

TEST(SystemInfo, MatchesTheMachine)
{
	SystemCapabilities record;
	collect_system_info(record);

	const QString cpuinfo = read_text("/proc/cpuinfo");
	int logical = 0;
	// A core is known by its package and core id together, because core ids repeat from one
	// package to the next: 0/0 and 1/0 are two cores, while two logical processors that both say
	// 0/0 add one entry.
	QSet<QString> cores;
	QString physicalId = "0";
	for (const QString &line : cpuinfo.split('\n')) {
		const QString key = line.section(':', 0, 0).trimmed();
		const QString value = line.section(':', 1).trimmed();
		// Each processor block starts again at package 0, so a block without a "physical id" line
		// isn't counted under the package of the block before it.
		if (key == "processor")
			logical++, physicalId = "0";
		else if (key == "physical id")
			physicalId = value;
		else if (key == "core id")
			cores.insert(physicalId + "/" + value);
	}
	// Multiline mode lets ^ and $ match at every line, and match() stops at its first hit, so this
	// is the name of the first processor listed.
	const auto model = QRegularExpression("^model name\\s*:\\s*(.+)$", QRegularExpression::MultilineOption)
				   .match(cpuinfo)
				   .captured(1)
				   .trimmed();
	const auto memTotal = QRegularExpression("^MemTotal:\\s*(\\d+) kB", QRegularExpression::MultilineOption)
				      .match(read_text("/proc/meminfo"))
				      .captured(1)
				      .toULongLong();

	EXPECT_EQ(record.cpu.logical_cores, logical);
	// Without a single "core id" line the set is empty and gives nothing to compare with.
	if (!cores.isEmpty()) {
		EXPECT_EQ(record.cpu.physical_cores, cores.size());
	}
	ASSERT_TRUE(record.cpu.name.has_value());
	EXPECT_EQ(QString::fromStdString(*record.cpu.name), model);
	if (cpuinfo.contains("cpu MHz")) {
		EXPECT_TRUE(record.cpu.speed.has_value() && *record.cpu.speed > 0);
	}
	// The kernel's kB is 1024 bytes: 16384000 kB becomes 16777216000 bytes. The two reads may
	// differ by up to 4096 bytes.
	EXPECT_NEAR(double(record.memory.total), double(memTotal * 1024), 4096.0);
	EXPECT_GT(record.memory.free, 0u) << "libobs 29 reports none: the kernel's available memory";
	EXPECT_LE(record.memory.free, record.memory.total);

	utsname host = {};
	ASSERT_EQ(uname(&host), 0);
	const QString machine = host.machine;
	EXPECT_EQ(record.system.arm, machine.startsWith("aarch64") || machine.startsWith("arm"));
	EXPECT_EQ(record.system.name, "Linux");
	EXPECT_EQ(record.system.build, 0);
	EXPECT_EQ(record.system.revision, 0);
	EXPECT_EQ(record.system.bits, 64);
	EXPECT_FALSE(record.gaming_features.has_value()) << "Windows-only settings are never present";
}

TEST(SystemInfo, OsReleaseFieldsAndTheLastReleaseName)
{
	const QString dir = vto::test::makeTempDir("os-release");
	write_text(dir + "/debian", "PRETTY_NAME=\"Debian GNU/Linux 12 (bookworm)\"\nVERSION_ID=\"12\"\n"
				    "VERSION_CODENAME=bookworm\nID=debian\n");
	write_text(dir + "/rolling", "NAME=Rolling\nID=rolling\n");

	struct Case {
		const char *file;
		const char *version;
		const char *release;
	};
	// The release name of the last successful read stays for later reads.
	const Case cases[] = {
		{"debian", "12", "bookworm"},
		{"rolling", "unavailable", "bookworm"},
		{"missing", "unavailable", "bookworm"},
	};
	// The order of the cases matters, because the release name carries over between calls.
	// "rolling" has no VERSION_CODENAME and "missing" has no file, so both still show bookworm
	// from the first case, while the version falls back to "unavailable" each time.
	for (const Case &c : cases) {
		SCOPED_TRACE(c.file);
		SystemInfoSources sources;
		sources.osRelease = (dir + "/" + c.file).toStdString();
		// This folder is never made, which keeps the cards of the real machine out of the record.
		sources.drmClass = (dir + "/no-drm").toStdString();
		sources.renderer = "test renderer";
		SystemCapabilities record;
		collect_system_info(record, sources);
		EXPECT_EQ(record.system.version, c.version);
		EXPECT_EQ(record.system.release, c.release);
		EXPECT_FALSE(record.gpu.has_value()) << "no DRM class folder";
	}
}

TEST(SystemInfo, OneAdapterPerDrmCard)
{
	const QString drm = vto::test::makeTempDir("drm");
	const QString devices = vto::test::makeTempDir("devices");
	// Builds one card from linked folders: drm/card0/device leads to devices/card0 with the two id
	// files, and the driver link in there leads to drivers/amdgpu. The device folder is returned
	// so that more files can be added to it.
	auto card = [&](const QString &name, const QByteArray &vendor, const QByteArray &device,
			const QString &driver) {
		const QString folder = devices + "/" + name;
		write_text(folder + "/vendor", vendor + "\n");
		write_text(folder + "/device", device + "\n");
		QDir().mkpath(devices + "/drivers/" + driver);
		QFile::link(devices + "/drivers/" + driver, folder + "/driver");
		QDir().mkpath(drm + "/" + name);
		QFile::link(folder, drm + "/" + name + "/device");
		return folder;
	};
	const QString amd = card("card0", "0x1002", "0x73bf", "amdgpu");
	write_text(amd + "/mem_info_vram_total", "17163091968\n");
	write_text(amd + "/mem_info_gtt_total", "8388608000\n");
	// Reached from the card through its driver link. The other two drivers get no such file, so
	// their version is expected to be absent.
	write_text(devices + "/drivers/amdgpu/module/version", "6.1.0\n");
	card("card1", "0x8086", "0x9a49", "i915");
	card("card10", "0x1af4", "0x1050", "virtio-pci");
	// Connectors and render nodes are not adapters.
	QDir().mkpath(drm + "/card0-DP-1");
	QDir().mkpath(drm + "/renderD128");

	const auto list = collect_gpu_list(drm.toStdString(), "AMD Radeon RX 6800 (radeonsi, navi21, LLVM 15.0.6)");
	ASSERT_TRUE(list.has_value());
	ASSERT_EQ(list->size(), 3u);
	struct Want {
		const char *model;
		uint32_t vendor;
		uint32_t device;
		uint64_t dedicated;
		uint64_t shared;
		const char *driver; // null: absent
	};
	// The renderer text becomes the model of the AMD card alone; the others go by the name of
	// their driver folder. Memory sizes are taken over as they stand in the files, and a card
	// without those files gives 0.
	const Want wants[] = {
		{"AMD Radeon RX 6800 (radeonsi, navi21, LLVM 15.0.6)", 0x1002, 0x73bf, 17163091968ull, 8388608000ull,
		 "6.1.0"},
		{"i915", 0x8086, 0x9a49, 0, 0, nullptr},
		{"virtio-pci", 0x1af4, 0x1050, 0, 0, nullptr},
	};
	for (size_t i = 0; i < 3; i++) {
		SCOPED_TRACE(i);
		const GpuInfo &gpu = (*list)[i];
		EXPECT_EQ(gpu.model, wants[i].model);
		EXPECT_EQ(gpu.vendor_id, wants[i].vendor);
		EXPECT_EQ(gpu.device_id, wants[i].device);
		EXPECT_EQ(gpu.dedicated_video_memory, wants[i].dedicated);
		EXPECT_EQ(gpu.shared_system_memory, wants[i].shared);
		EXPECT_EQ(gpu.driver_version.has_value(), wants[i].driver != nullptr);
		// The check above already reports a version on one side only, so the values are compared
		// just when both exist.
		if (wants[i].driver && gpu.driver_version) {
			EXPECT_EQ(*gpu.driver_version, wants[i].driver);
		}
	}

	// A software renderer draws on none of them; an empty class has no card.
	const auto software = collect_gpu_list(drm.toStdString(), "llvmpipe (LLVM 15.0.6, 256 bits)");
	ASSERT_TRUE(software.has_value());
	EXPECT_EQ((*software)[0].model, "amdgpu");
	// A folder that exists but is empty gives a list without entries; a folder that doesn't exist
	// leaves the record's gpu unset, as the os-release cases expect.
	const auto none = collect_gpu_list(vto::test::makeTempDir("empty-drm").toStdString(), "llvmpipe");
	ASSERT_TRUE(none.has_value());
	EXPECT_TRUE(none->empty());
}

} // namespace
