// The live-commerce device id: made once, kept in the global configuration
// for the next run, the same all run long.

#include <host-api/device-id.h>
#include <host-api/frontend-callbacks.h>

#include <harness/test-env.h>

#include <util/config-file.h>

#include <QFile>
#include <QUuid>

#include <gtest/gtest.h>

namespace {

// Supplies only the global configuration; config stays null until config_open fills it.
class GlobalConfigTable final : public vto_frontend_callbacks {
public:
	~GlobalConfigTable() override = default;
	config_t *obs_frontend_get_global_config() override { return config; }
	config_t *config = nullptr;
};

TEST(DeviceId, AStoredValueThatIsNotAUuidIsReplacedAndTheNewOneKept)
{
	vto::test::app();
	const QString path = vto::test::makeTempDir("device-id") + "/global.ini";
	// The Language line is there to show that saving the id keeps the other entries.
	ASSERT_TRUE(vto::test::writeFile(path, "[General]\nTorvuShoppingDeviceId=../../etc\nLanguage=ko-KR\n"));
	GlobalConfigTable table;
	ASSERT_EQ(config_open(&table.config, path.toUtf8().constData(), CONFIG_OPEN_EXISTING), CONFIG_SUCCESS);
	vto_frontend_set_callbacks_internal(&table);

	// This has to be the first request for the id in the process, with the table in place: the id
	// then stays the same, and a later call would not replace the stored value.
	const QString id = vto_get_torvushopping_deviceId();
	// The table lives on this stack and its config is closed next, so the front end must let go of
	// it first.
	vto_frontend_set_callbacks_internal(nullptr);
	config_close(table.config);

	EXPECT_FALSE(QUuid::fromString(id).isNull()) << id.toStdString();
	EXPECT_EQ(vto_get_torvushopping_deviceId(), id) << "the same all run long, front end or not";
	// config_close frees the configuration without saving, so an id found in the file was written
	// by the call itself.
	QFile saved(path);
	ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
	const QByteArray text = saved.readAll();
	EXPECT_TRUE(text.contains("TorvuShoppingDeviceId=" + id.toUtf8())) << text.toStdString();
	EXPECT_TRUE(text.contains("Language=ko-KR")) << "the rest of the file stays";
}

} // namespace
