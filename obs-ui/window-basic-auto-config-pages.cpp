// The wizard's first two pages: what to favour, and the canvas size and
// frame-rate preference.

#include "window-basic-auto-config.hpp"

#include "locale.hpp"

#include <libwidgetkit/VTOComboBox.h>

#include <QFormLayout>
#include <QGuiApplication>
#include <QLabel>
#include <QRadioButton>
#include <QScreen>
#include <QSpacerItem>
#include <QVBoxLayout>

#include <cmath>

namespace {

// Word wrap lets a long translation break over several lines instead of widening the page.
QLabel *auto_config_bold_label(const char *objectName, const char *key, QWidget *parent)
{
	auto *label = new QLabel(lookup_text(key), parent);
	label->setObjectName(QString::fromLatin1(objectName));
	QFont font = label->font();
	font.setWeight(QFont::Bold);
	label->setFont(font);
	label->setWordWrap(true);
	return label;
}

// A fraction gets two decimals and a whole rate none: 30000/1001 gives "29.97" and 60/1 gives
// "60". A zero denominator, as in video info that was not filled in, gives "0" instead of a
// division by zero.
QString auto_config_current_rate_text(uint32_t num, uint32_t den)
{
	const double rate = den ? double(num) / double(den) : 0.0;
	return den > 1 ? QString::number(rate, 'f', 2) : QString::number(rate, 'g', 6);
}

} // namespace

// ---- Start page ----

AutoConfigStartPage::AutoConfigStartPage(QWidget *parent) : QWizardPage(parent), ui(std::make_unique<Form>())
{
	setObjectName(QStringLiteral("AutoConfigStartPage"));
	resize(400, 300);
	ui->verticalLayout = new QVBoxLayout(this);
	ui->verticalLayout->setObjectName(QStringLiteral("verticalLayout"));
	ui->prioritizeStreaming = new QRadioButton(lookup_text("Basic.AutoConfig.StartPage.PrioritizeStreaming"), this);
	ui->prioritizeStreaming->setObjectName(QStringLiteral("prioritizeStreaming"));
	// Checks the button only. The click handler does not run for this, so the wizard's priority
	// keeps its own starting value until the user clicks.
	ui->prioritizeStreaming->setChecked(true);
	ui->prioritizeRecording = new QRadioButton(lookup_text("Basic.AutoConfig.StartPage.PrioritizeRecording"), this);
	ui->prioritizeRecording->setObjectName(QStringLiteral("prioritizeRecording"));
	ui->verticalLayout->addWidget(ui->prioritizeStreaming);
	ui->verticalLayout->addWidget(ui->prioritizeRecording);
	ui->verticalLayout->addItem(new QSpacerItem(40, 40, QSizePolicy::Minimum, QSizePolicy::Fixed));
	ui->label_2 = auto_config_bold_label("label_2", "Basic.AutoConfig.Info", this);
	ui->verticalLayout->addWidget(ui->label_2);
	ui->verticalLayout->addItem(new QSpacerItem(5, 5, QSizePolicy::Minimum, QSizePolicy::Fixed));
	ui->label = auto_config_bold_label("label", "Basic.AutoConfig.RunAnytime", this);
	ui->verticalLayout->addWidget(ui->label);
	ui->verticalLayout->addItem(new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding));
	connect(ui->prioritizeStreaming, &QRadioButton::clicked, this,
		&AutoConfigStartPage::on_prioritizeStreaming_clicked);
	connect(ui->prioritizeRecording, &QRadioButton::clicked, this,
		&AutoConfigStartPage::on_prioritizeRecording_clicked);

	setTitle(lookup_text("Basic.AutoConfig.StartPage"));
	setSubTitle(lookup_text("Basic.AutoConfig.StartPage.SubTitle"));

	// The parent is asked directly, because wizard() stays null until the page has been added to a
	// wizard, which cannot have happened inside the constructor.
	const auto *owner = qobject_cast<AutoConfig *>(parent);
	if (AutoConfig::VirtualCamAvailable(owner ? owner->mainWindow() : nullptr)) {
		ui->prioritizeVirtualCam =
			new QRadioButton(lookup_text("Basic.AutoConfig.StartPage.PrioritizeVirtualCam"), this);
		ui->prioritizeVirtualCam->setObjectName(QStringLiteral("prioritizeVirtualCam"));
		// Index 2 lies right after the two other radio buttons and before the spacer. The three
		// share a parent, so Qt lets only one of them be checked.
		ui->verticalLayout->insertWidget(2, ui->prioritizeVirtualCam);
		connect(ui->prioritizeVirtualCam, &QRadioButton::clicked, this, &AutoConfigStartPage::PrioritizeVCam);
	}
}

AutoConfigStartPage::~AutoConfigStartPage() = default;

// Null when the page is not in an AutoConfig wizard; the handlers then change nothing.
AutoConfig *AutoConfigStartPage::wizardState() const
{
	return qobject_cast<AutoConfig *>(wizard());
}

void AutoConfigStartPage::on_prioritizeStreaming_clicked()
{
	if (AutoConfig *state = wizardState())
		state->priority = AutoConfig::Priority::Streaming;
}

void AutoConfigStartPage::on_prioritizeRecording_clicked()
{
	if (AutoConfig *state = wizardState())
		state->priority = AutoConfig::Priority::Recording;
}

void AutoConfigStartPage::PrioritizeVCam()
{
	if (AutoConfig *state = wizardState())
		state->priority = AutoConfig::Priority::VirtualCamera;
}

// A virtual camera setup goes straight to the test and skips the video and stream pages. The
// answer is worked out from the current priority at each call, so going back and choosing anew
// changes the path.
int AutoConfigStartPage::nextId() const
{
	const AutoConfig *state = wizardState();
	return state && state->priority == AutoConfig::Priority::VirtualCamera ? AutoConfig::TestPageId
									       : AutoConfig::VideoPageId;
}

// ---- Video page ----

AutoConfigVideoPage::AutoConfigVideoPage(QWidget *parent) : QWizardPage(parent), ui(std::make_unique<Form>())
{
	setObjectName(QStringLiteral("AutoConfigVideoPage"));
	resize(470, 300);
	auto *vertical = new QVBoxLayout(this);
	vertical->setObjectName(QStringLiteral("verticalLayout"));
	auto *rows = new QFormLayout;
	rows->setObjectName(QStringLiteral("formLayout_2"));
	rows->setFieldGrowthPolicy(QFormLayout::ExpandingFieldsGrow);
	rows->setLabelAlignment(Qt::AlignRight | Qt::AlignTrailing | Qt::AlignVCenter);
	vertical->addLayout(rows);

	auto *canvasLabel = new QLabel(lookup_text("Basic.Settings.Video.BaseResolution"), this);
	canvasLabel->setObjectName(QStringLiteral("label"));
	ui->canvasRes = new VTOComboBox(this);
	ui->canvasRes->setObjectName(QStringLiteral("canvasRes"));
	canvasLabel->setBuddy(ui->canvasRes);
	rows->setWidget(0, QFormLayout::LabelRole, canvasLabel);
	rows->setWidget(0, QFormLayout::FieldRole, ui->canvasRes);
	auto *fpsLabel = new QLabel(lookup_text("Basic.Settings.Video.FPS"), this);
	fpsLabel->setObjectName(QStringLiteral("label_3"));
	ui->fps = new VTOComboBox(this);
	ui->fps->setObjectName(QStringLiteral("fps"));
	fpsLabel->setBuddy(ui->fps);
	// Rows are numbered explicitly; row 1 is left unused between the two fields.
	rows->setWidget(2, QFormLayout::LabelRole, fpsLabel);
	rows->setWidget(2, QFormLayout::FieldRole, ui->fps);
	rows->setItem(3, QFormLayout::LabelRole, new QSpacerItem(87, 17, QSizePolicy::Fixed, QSizePolicy::Minimum));

	ui->warningLabel = new QLabel(lookup_text("Basic.AutoConfig.VideoPage.CanvasExplanation"), this);
	ui->warningLabel->setObjectName(QStringLiteral("warningLabel"));
	ui->warningLabel->setWordWrap(true);
	vertical->addWidget(ui->warningLabel);
	vertical->addItem(new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding));

	setTitle(lookup_text("Basic.AutoConfig.VideoPage"));
	setSubTitle(lookup_text("Basic.AutoConfig.VideoPage.SubTitle"));

	// Zeroed first, because libobs leaves the structure alone when no video is running. The
	// current rate then reads "0", and the entry for the current canvas is left out.
	obs_video_info ovi = {};
	obs_get_video_info(&ovi);

	// Each entry carries its FpsChoice as item data, and validatePage reads that and not the text
	// or the index. Entries can be reworded or moved without touching validatePage, but the one at
	// index 0 is the default.
	ui->fps->addItem(lookup_text("Basic.AutoConfig.VideoPage.FPS.PreferHighFPS"),
			 int(AutoConfig::FpsChoice::PreferHighFps));
	ui->fps->addItem(lookup_text("Basic.AutoConfig.VideoPage.FPS.PreferHighRes"),
			 int(AutoConfig::FpsChoice::PreferHighResolution));
	ui->fps->addItem(lookup_text("Basic.AutoConfig.VideoPage.FPS.UseCurrent")
				 .arg(auto_config_current_rate_text(ovi.fps_num, ovi.fps_den)),
			 int(AutoConfig::FpsChoice::UseCurrent));
	ui->fps->addItem(QStringLiteral("30"), int(AutoConfig::FpsChoice::Fixed30));
	ui->fps->addItem(QStringLiteral("60"), int(AutoConfig::FpsChoice::Fixed60));
	ui->fps->setCurrentIndex(0);

	const int baseWidth = int(ovi.base_width);
	const int baseHeight = int(ovi.base_height);
	// The current canvas is offered from a height of 240 up and is then the default, being first.
	// Otherwise the first display takes that place.
	if (baseHeight >= 240)
		ui->canvasRes->addItem(lookup_text("Basic.AutoConfig.VideoPage.BaseResolution.UseCurrent")
					       .arg(baseWidth)
					       .arg(baseHeight),
				       PackSize(baseWidth, baseHeight));
	const QList<QScreen *> screens = QGuiApplication::screens();
	for (int i = 0; i < screens.size(); ++i) {
		// Qt reports a screen's size in logical pixels, so it is scaled to physical ones before it
		// is shown and packed.
		const auto [width, height] = DisplaySize(screens[i]->size(), screens[i]->devicePixelRatio());
		ui->canvasRes->addItem(lookup_text("Basic.AutoConfig.VideoPage.BaseResolution.Display")
					       .arg(i + 1)
					       .arg(width)
					       .arg(height),
				       PackSize(width, height));
	}
	// These two sizes are there whatever screens exist, so the box is not empty. A size may appear
	// twice, with both entries holding the same packed value.
	for (const auto &[width, height] : {std::pair{1920, 1080}, std::pair{1280, 720}})
		ui->canvasRes->addItem(QStringLiteral("%1x%2").arg(width).arg(height), PackSize(width, height));
	ui->canvasRes->setCurrentIndex(0);
}

AutoConfigVideoPage::~AutoConfigVideoPage() = default;

// Turns a logical size into physical pixels: 1536x864 at a ratio of 1.25 gives 1920x1080. Rounding
// keeps a product that falls just short of a whole number from losing a pixel.
std::pair<int, int> AutoConfigVideoPage::DisplaySize(QSize logical, double pixelRatio)
{
	return {int(std::round(logical.width() * pixelRatio)), int(std::round(logical.height() * pixelRatio))};
}

AutoConfig *AutoConfigVideoPage::wizardState() const
{
	return qobject_cast<AutoConfig *>(wizard());
}

// Recording needs no stream settings and goes on to the test; anything else, a missing wizard
// included, leads to the stream page.
int AutoConfigVideoPage::nextId() const
{
	const AutoConfig *state = wizardState();
	return state && state->priority == AutoConfig::Priority::Recording ? AutoConfig::TestPageId
									   : AutoConfig::StreamPageId;
}

// Copies the choices into the wizard when the user moves on. Each entry is acceptable, so it
// returns true on both paths and does not hold the user back.
bool AutoConfigVideoPage::validatePage()
{
	AutoConfig *state = wizardState();
	if (!state)
		return true;
	// The width sits above the low 16 bits and the height within them. 1920x1080 is packed as
	// 125830200: shifted right by 16 it gives 1920, and masked with 0xFFFF it gives 1080. A height
	// above 65535 would not fit.
	const int packed = ui->canvasRes->currentData().toInt();
	state->canvasWidth = packed >> 16;
	state->canvasHeight = packed & 0xFFFF;
	state->fpsChoice = AutoConfig::FpsChoice(ui->fps->currentData().toInt());

	// Read again here, so "use current" stores the rate in force now and not the one shown when
	// the page was built.
	obs_video_info ovi = {};
	obs_get_video_info(&ovi);
	switch (state->fpsChoice) {
	// Both preferences store 0/0, meaning that no rate is fixed; favourHighFps alone tells them
	// apart.
	case AutoConfig::FpsChoice::PreferHighFps:
		state->fixedFpsNumerator = state->fixedFpsDenominator = 0;
		state->favourHighFps = true;
		break;
	case AutoConfig::FpsChoice::PreferHighResolution:
		state->fixedFpsNumerator = state->fixedFpsDenominator = 0;
		state->favourHighFps = false;
		break;
	// Kept as a fraction, so a rate such as 30000/1001 is stored exactly and not as the rounded
	// 29.97 of the list.
	case AutoConfig::FpsChoice::UseCurrent:
		state->fixedFpsNumerator = int(ovi.fps_num);
		state->fixedFpsDenominator = int(ovi.fps_den);
		state->favourHighFps = false;
		break;
	case AutoConfig::FpsChoice::Fixed30:
		state->fixedFpsNumerator = 30;
		state->fixedFpsDenominator = 1;
		state->favourHighFps = false;
		break;
	case AutoConfig::FpsChoice::Fixed60:
		state->fixedFpsNumerator = 60;
		state->fixedFpsDenominator = 1;
		state->favourHighFps = false;
		break;
	}
	return true;
}
