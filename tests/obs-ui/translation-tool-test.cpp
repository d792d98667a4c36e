// The translators' alert tool: what it offers as it opens and the alert it
// builds from the keys and buttons chosen, through the translator.

#include "common/MutiLanguageTestView.h"

#include <harness/test-env.h>
#include <host-api/alert-sink.h>

#include <gtest/gtest.h>

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTranslator>

#include <vector>

namespace {

// Translates the tool's keys it knows to "<key> translated"; others come
// back unchanged.
class TranslationToolTexts : public QTranslator {
public:
	QString translate(const char *context, const char *source, const char *, int) const override
	{
		static const QStringList known = {"Alert.Title", "Confirm",   "Ok",       "Yes",
						  "NoButton",    "Msg.Saved", "Key.Keep", "Key.Leave"};
		// The context is compared as well, so a lookup under another class name also gets the null
		// string, which makes Qt fall back on the source text itself.
		if (qstrcmp(context, "MutiLanguageTestView") != 0 || !known.contains(QString::fromUtf8(source)))
			return {};
		return QString::fromUtf8(source) + QStringLiteral(" translated");
	}
	// With no translation file loaded the base class would report itself empty, and Qt announces
	// no language change for an empty translator.
	bool isEmpty() const override { return false; }
};

// Drives the tool through its child widgets and records in shown each alert it asks for. The
// handler answers at once, so no message box holds up a test.
class TranslationToolTest : public testing::Test {
protected:
	void SetUp() override
	{
		QCoreApplication::installTranslator(&texts);
		vto::alerts::setHandler([this](const vto::alerts::AlertRequest &request) {
			shown.push_back(request);
			return int(QDialogButtonBox::Ok);
		});
		view = std::make_unique<MutiLanguageTestView>();
	}
	void TearDown() override
	{
		// Undoes SetUp in reverse: the view goes while the handler and translator are still in
		// place, and the handler must not outlive the fixture, whose this it captures.
		view.reset();
		vto::alerts::clearHandler();
		QCoreApplication::removeTranslator(&texts);
	}

	// Null unless a child has both this object name and type T, so the names used in the tests
	// must match the view's.
	template<typename T> T *field(const char *name) const
	{
		return view->findChild<T *>(QString::fromLatin1(name));
	}
	// Rows count from 1, as in the widget names: row 2 fills comboBox_button_2 and
	// lineEdit_button_2_key.
	void choose(int row, const char *button, const char *textKey = "")
	{
		auto *box = field<QComboBox>(QStringLiteral("comboBox_button_%1").arg(row).toLatin1().constData());
		// findText gives -1 for a label that is not offered, which would leave the box with no
		// selection.
		box->setCurrentIndex(box->findText(QString::fromLatin1(button)));
		field<QLineEdit>(QStringLiteral("lineEdit_button_%1_key").arg(row).toLatin1().constData())
			->setText(QString::fromLatin1(textKey));
	}
	// click() runs the connected slots before it returns, so shown can be checked straight
	// afterwards.
	void press() { field<QPushButton>("button_show_message")->click(); }

	// Members are built in this order, so the application exists before the translator and the
	// view.
	QApplication &app = vto::test::app();
	TranslationToolTexts texts;
	std::vector<vto::alerts::AlertRequest> shown;
	std::unique_ptr<MutiLanguageTestView> view;
};

TEST_F(TranslationToolTest, OffersEveryStandardButtonAndStartsWithOk)
{
	// These are Qt's StandardButton values, and from Ok on each is twice the one before. The order
	// counts too, since entries are compared index by index.
	const QList<QPair<QString, int>> roles = {
		{"NoButton", 0},
		{"Ok", 0x400},
		{"Save", 0x800},
		{"SaveAll", 0x1000},
		{"Open", 0x2000},
		{"Yes", 0x4000},
		{"YesToAll", 0x8000},
		{"No", 0x10000},
		{"NoToAll", 0x20000},
		{"Abort", 0x40000},
		{"Retry", 0x80000},
		{"Ignore", 0x100000},
		{"Close", 0x200000},
		{"Cancel", 0x400000},
		{"Discard", 0x800000},
		{"Help", 0x1000000},
		{"Apply", 0x2000000},
		{"Reset", 0x4000000},
		{"RestoreDefaults", 0x8000000},
	};
	for (const char *name : {"comboBox_button_1", "comboBox_button_2", "comboBox_button_3"}) {
		auto *box = field<QComboBox>(name);
		ASSERT_TRUE(box) << name;
		ASSERT_EQ(box->count(), roles.size()) << name;
		for (int i = 0; i < roles.size(); ++i) {
			EXPECT_EQ(box->itemText(i), roles[i].first) << name;
			EXPECT_EQ(box->itemData(i).toInt(), roles[i].second) << name;
		}
	}
	EXPECT_EQ(field<QComboBox>("comboBox_button_1")->currentText(), "Ok");
	EXPECT_EQ(field<QComboBox>("comboBox_button_2")->currentText(), "NoButton");
	EXPECT_EQ(field<QComboBox>("comboBox_button_3")->currentText(), "NoButton");
	EXPECT_EQ(view->windowTitle(), "MutiLanguage Tool");
}

TEST_F(TranslationToolTest, ShowingAtOnceGivesTheTranslatedTitleAnEmptyMessageOkAndNoButton)
{
	press();
	ASSERT_EQ(shown.size(), 1u);
	EXPECT_EQ(shown[0].kind, "information");
	EXPECT_EQ(shown[0].title, "Alert.Title translated");
	EXPECT_EQ(shown[0].message, "");
	// With no text key the button's own name is translated, so Ok becomes "Ok translated". Rows 2
	// and 3 both hold NoButton and share one entry, as the map is keyed by button.
	EXPECT_EQ(shown[0].buttonLabels, (QMap<int, QString>{{QDialogButtonBox::Ok, "Ok translated"},
							     {QDialogButtonBox::NoButton, "NoButton translated"}}));
}

TEST_F(TranslationToolTest, BuildsTheAlertFromTheChosenKeysAndButtons)
{
	struct Case {
		const char *name;
		const char *type;
		const char *titleKey;
		const char *messageKey;
		const char *buttons[3];
		const char *textKeys[3];
		// When false, the fields from kind on are not compared.
		bool shows;
		const char *kind;
		const char *title;
		const char *message;
		QMap<int, QString> labels;
	};
	// A text key alone does not bring up an alert: the first case has Key.Keep beside NoButton.
	// With two Yes rows the later one wins, so Key.Leave replaces Key.Keep. Keys are trimmed
	// before the lookup, so "  My.Own.Title  " is looked up as "My.Own.Title", is unknown and
	// comes back as it is.
	const Case cases[] = {
		{"all NoButton",
		 "Normal",
		 "Alert.Title",
		 "Msg.Saved",
		 {"NoButton", "NoButton", "NoButton"},
		 {"Key.Keep", "", ""},
		 false,
		 "",
		 "",
		 "",
		 {}},
		{"two Yes rows: the second text",
		 "Normal",
		 "Confirm",
		 "Msg.Saved",
		 {"Yes", "Yes", "NoButton"},
		 {"Key.Keep", "Key.Leave", ""},
		 true,
		 "information",
		 "Confirm translated",
		 "Msg.Saved translated",
		 {{QDialogButtonBox::Yes, "Key.Leave translated"},
		  {QDialogButtonBox::NoButton, "NoButton translated"}}},
		{"a key of one's own, untranslated, and trimmed",
		 "Normal",
		 "  My.Own.Title  ",
		 " Unknown.Message ",
		 {"Ok", "NoButton", "NoButton"},
		 {" Unknown.Button ", "", ""},
		 true,
		 "information",
		 "My.Own.Title",
		 "Unknown.Message",
		 {{QDialogButtonBox::Ok, "Unknown.Button"}, {QDialogButtonBox::NoButton, "NoButton translated"}}},
		{"as an error",
		 "ErrorMessage",
		 "Alert.Title",
		 "Msg.Saved",
		 {"Ok", "Yes", "NoButton"},
		 {"", "", ""},
		 true,
		 "critical",
		 "Alert.Title translated",
		 "Msg.Saved translated",
		 {{QDialogButtonBox::Ok, "Ok translated"},
		  {QDialogButtonBox::Yes, "Yes translated"},
		  {QDialogButtonBox::NoButton, "NoButton translated"}}},
	};
	for (const Case &c : cases) {
		// One view serves all cases, so the record is emptied and every input is set again, empty
		// keys included.
		shown.clear();
		auto *type = field<QComboBox>("comboBox_message_type");
		type->setCurrentIndex(type->findText(QString::fromLatin1(c.type)));
		// Typed as free text, not picked from the list, so that a key the list lacks can be used.
		field<QComboBox>("comboBox_title_key")->setEditText(QString::fromLatin1(c.titleKey));
		field<QLineEdit>("lineEdit_message_key")->setText(QString::fromLatin1(c.messageKey));
		for (int row = 0; row < 3; ++row)
			choose(row + 1, c.buttons[row], c.textKeys[row]);
		press();
		if (!c.shows) {
			EXPECT_TRUE(shown.empty()) << c.name;
			continue;
		}
		ASSERT_EQ(shown.size(), 1u) << c.name;
		EXPECT_EQ(shown[0].kind, c.kind) << c.name;
		EXPECT_EQ(shown[0].title, c.title) << c.name;
		EXPECT_EQ(shown[0].message, c.message) << c.name;
		EXPECT_EQ(shown[0].buttonLabels, c.labels) << c.name;
	}
}

} // namespace
