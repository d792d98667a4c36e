#pragma once
// The engine with the fake property sources, and helpers to look at forms.

#include <obs.hpp>

#include <gtest/gtest.h>

#include <QFormLayout>
#include <QSpacerItem>
#include <QString>

#include <mutex>
#include <string>
#include <vector>

class OBSPropertiesView;

namespace obsui_test {

using PropertiesBuilder = obs_properties_t *(*)(void *param);

class PropertiesTest : public testing::Test {
protected:
	void SetUp() override;
	void TearDown() override;

	// With video and the engine's colour, text and transition modules.
	virtual bool withVideo() const { return false; }
	// Further engine modules loaded with video.
	virtual std::vector<std::string> extraModules() const { return {}; }

	// The list the fake sources publish from now on (null: every type and kind).
	void setBuilder(PropertiesBuilder builder, void *param = nullptr);
	int updateCount();
	std::string lastUpdate();
	// The "method" of the private data the timer stand-in got since the last call.
	std::string takePrivateMethod();
	obs_properties_t *everyTypeAndKind();

	OBSSourceAutoRelease makeSource(const char *id, const char *name, obs_data_t *settings = nullptr);

	bool started = false;
	void *plugin = nullptr;
};

// Rows of a form: label text (or "") and field widget per row.
struct FormRow {
	QWidget *label = nullptr;
	QWidget *field = nullptr;
	QLayout *fieldLayout = nullptr;
	QLayoutItem *spanning = nullptr;
	QSpacerItem *spacer = nullptr;
};
std::vector<FormRow> formRows(QFormLayout *form);
// The height of a fixed spacer row, or -1 when the row is none.
int spacerHeight(const FormRow &row);
// The field of the row whose label reads text (search into wrappers).
QWidget *fieldOf(QFormLayout *form, const QString &labelText);

// "main/property" log lines.
class PropertyLog {
public:
	PropertyLog();
	~PropertyLog();
	int count(const std::string &prefix) const;

private:
	mutable std::mutex mutex;
	std::vector<std::string> lines;
	friend struct PropertyLogAccess;
};

// Processes posted events a few times over.
void drain();

} // namespace obsui_test
