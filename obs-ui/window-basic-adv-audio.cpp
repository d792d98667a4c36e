/*
 * Shows a table of audio sources, one row of controls for each, and keeps it in step with the
 * engine while the window is open. Engine signals enter through static callbacks, are passed to
 * the window's thread together with a held source reference, and end in a row being made or
 * deleted. One flag, listInactive, decides both which signals are subscribed and which sources the
 * enumeration accepts, so changing it subscribes anew and then adds or prunes rows. The rows are
 * owned by the window, kept sorted by name and placed in one shared grid below the headers.
 */
#include "window-basic-adv-audio.hpp"

#include "adv-audio-control.hpp"
#include "app-access.hpp"
#include "engine-helpers.hpp"
#include "locale.hpp"
#include "obs-app.hpp"
#include "shortcut-filter.hpp"
#include "window-basic-main.hpp"

#include <libwidgetkit/VTOCheckBox.h>
#include <libwidgetkit/VTOStyle.h>

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QSpacerItem>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// Holds the source until the window's thread has seen it.
void post(void *data, calldata_t *params, void (OBSBasicAdvAudio::*slot)(OBSSource))
{
	// The pointer is the window given as callback data in connectSet.
	auto *window = static_cast<OBSBasicAdvAudio *>(data);
	OBSSource source = static_cast<obs_source_t *>(calldata_ptr(params, "source"));
	if (!source)
		return;
	// The lambda copies the OBSSource, so the reference lasts until the slot has run. A signal
	// raised on the window's own thread runs the slot at once; one from another thread is queued,
	// and Qt drops the queued call if the window is destroyed first.
	QMetaObject::invokeMethod(
		window, [window, slot, source] { (window->*slot)(source); }, Qt::AutoConnection);
}

// Takes a locale key, not finished text. The label is made without a parent; the layout it is
// added to gives it one.
QLabel *header_label(const char *objectName, const char *key)
{
	auto *label = new QLabel(lookup_text(key));
	label->setObjectName(QString::fromLatin1(objectName));
	QFont font = label->font();
	font.setWeight(QFont::Bold);
	label->setFont(font);
	return label;
}

} // namespace

OBSBasicAdvAudio::OBSBasicAdvAudio(QWidget *parent) : VTODialogView(parent)
{
	// Subscribing comes before the enumeration below, so a source that turns active in between is
	// still reported. A source seen both ways gets one row, because CreateRow drops duplicates.
	connectSet(false);
	buildForm();
	initSize(1240, 480);
	setMinimumSize(1102, 280);
	setWindowTitle(lookup_text("Basic.AdvAudio"));

	config_t *global = global_config();
	// Has to follow buildForm, which makes the box and connects its signal. Checking it runs
	// on_usePercent_toggled, which writes the same 1 back to the configuration.
	if (global && config_get_int(global, "BasicWindow", "AdvAudioVolumeType") == 1)
		usePercent->setChecked(true);

	installEventFilter(CreateShortcutFilter(this));
	obs_enum_sources(ConsiderSource, this);

	setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
	// Closing the window deletes it, which runs the destructor and so saves the project through
	// the main window.
	setAttribute(Qt::WA_DeleteOnClose, true);
	closeButton->hide();
	vto_add_css(this, {QStringLiteral("AdvancedAudioProperties")});
}

OBSBasicAdvAudio::~OBSBasicAdvAudio()
{
	// The signals go first, so that no callback posts to the window while its rows are being
	// deleted.
	globalSignals.clear();
	for (OBSAdvAudioCtrl *row : rows)
		delete row;
	rows.clear();
	// The main window is only asked while it is itself (not being destroyed).
	if (auto *main = qobject_cast<OBSBasic *>(parent()))
		main->SaveProject();
}

// Builds an outer grid with the scrolling table in row 0 and the bar with the check box and the
// button in row 1. It fills content(), or the window itself when that is null. It has to run
// before any code that uses mainLayout, usePercent or closeButton, since they are created here.
void OBSBasicAdvAudio::buildForm()
{
	QWidget *form = content() ? content() : this;
	form->setObjectName(QStringLiteral("OBSAdvAudio"));
	auto *grid = new QGridLayout(form);
	grid->setObjectName(QStringLiteral("gridLayout"));
	grid->setVerticalSpacing(11);
	grid->setContentsMargins(29, 24, 4, 30);

	auto *scroll = new QScrollArea;
	scroll->setObjectName(QStringLiteral("scrollArea"));
	scroll->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
	scroll->setFrameShape(QFrame::NoFrame);
	scroll->setLineWidth(0);
	scroll->setSizeAdjustPolicy(QAbstractScrollArea::AdjustToContents);
	scroll->setWidgetResizable(true);
	auto *contents = new QWidget;
	contents->setObjectName(QStringLiteral("scrollAreaWidgetContents"));
	auto *grid3 = new QGridLayout(contents);
	grid3->setObjectName(QStringLiteral("gridLayout_3"));
	grid3->setSpacing(0);
	grid3->setContentsMargins(0, 0, 0, 0);
	auto *vertical = new QVBoxLayout;
	vertical->setObjectName(QStringLiteral("verticalLayout"));
	vertical->setSpacing(0);
	vertical->setContentsMargins(0, 0, 4, 4);
	grid3->addLayout(vertical, 0, 0);
	mainLayout = new QGridLayout;
	mainLayout->setObjectName(QStringLiteral("mainLayout"));
	mainLayout->setVerticalSpacing(10);
	QMargins margins = mainLayout->contentsMargins();
	margins.setRight(13);
	mainLayout->setContentsMargins(margins);
	vertical->addLayout(mainLayout);
	// Takes up the spare height, so a short table stays at the top instead of spreading its rows.
	vertical->addItem(new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding));
	scroll->setWidget(contents);
	grid->addWidget(scroll, 0, 0);

	auto *bottom = new QHBoxLayout;
	bottom->setObjectName(QStringLiteral("horizontalLayout"));
	bottom->setSpacing(7);
	bottom->setContentsMargins(1, 0, 0, 0);
	activeOnly = new VTOCheckBox(lookup_text("Basic.AdvAudio.ActiveOnly"));
	activeOnly->setObjectName(QStringLiteral("activeOnly"));
	// Set before the connections at the end of this method, so no toggle handler runs. It agrees
	// with listInactive, which starts false.
	activeOnly->setChecked(true);
	closeButton = new QPushButton(lookup_text("Close"));
	closeButton->setObjectName(QStringLiteral("closeButton"));
	bottom->addWidget(activeOnly);
	bottom->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
	bottom->addWidget(closeButton);
	grid->addLayout(bottom, 1, 0);

	nameHeader = header_label("label", "Basic.AdvAudio.Name");
	auto *volumeHeader = new QWidget;
	volumeHeader->setObjectName(QStringLiteral("widget"));
	auto *grid2 = new QGridLayout(volumeHeader);
	grid2->setObjectName(QStringLiteral("gridLayout_2"));
	grid2->setSpacing(0);
	grid2->setContentsMargins(0, 0, 0, 0);
	auto *volumeRow = new QHBoxLayout;
	volumeRow->setObjectName(QStringLiteral("horizontalLayout_2"));
	volumeRow->setSpacing(2);
	QLabel *volumeLabel = header_label("label_9", "Basic.AdvAudio.Volume");
	volumeLabel->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
	usePercent = new VTOCheckBox(QStringLiteral("%"));
	usePercent->setObjectName(QStringLiteral("usePercent"));
	QFont bold = usePercent->font();
	bold.setWeight(QFont::Bold);
	usePercent->setFont(bold);
	volumeRow->addWidget(volumeLabel);
	volumeRow->addWidget(usePercent);
	volumeRow->addItem(new QSpacerItem(27, 0, QSizePolicy::Fixed, QSizePolicy::Minimum));
	grid2->addLayout(volumeRow, 0, 0);
	QLabel *mono = header_label("label_3", "Basic.AdvAudio.Mono");
	mono->setAlignment(Qt::AlignCenter);
	mono->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Preferred);

	// The position in this array is the grid column, so the order has to match the cells of the
	// rows. The loop below counts to eight, the length of the array.
	QWidget *headers[] = {nameHeader,
			      header_label("label_7", "Basic.Stats.Status"),
			      volumeHeader,
			      mono,
			      header_label("label_2", "Basic.AdvAudio.Balance"),
			      header_label("label_4", "Basic.AdvAudio.SyncOffset"),
			      header_label("label_6", "Basic.AdvAudio.Monitoring"),
			      header_label("label_5", "Basic.AdvAudio.AudioTracks")};
	for (int column = 0; column < 8; ++column) {
		headers[column]->setContentsMargins(0, 0, 0, 9);
		mainLayout->addWidget(headers[column], 0, column);
	}

	connect(usePercent, &QCheckBox::toggled, this, &OBSBasicAdvAudio::on_usePercent_toggled);
	connect(activeOnly, &QCheckBox::toggled, this, &OBSBasicAdvAudio::on_activeOnly_toggled);
	connect(closeButton, &QPushButton::clicked, this, &OBSBasicAdvAudio::on_closeButton_clicked);
}

// Replaces the whole subscription. Clearing the vector destroys the OBSSignal objects, which
// disconnects the old set before the new one is connected.
void OBSBasicAdvAudio::connectSet(bool all)
{
	globalSignals.clear();
	signal_handler_t *handler = obs_get_signal_handler();
	// When inactive sources are listed too, a row lives as long as its source, so activity signals
	// are left out.
	if (all) {
		globalSignals.emplace_back(handler, "source_create", OBSSourceAdded, this);
		globalSignals.emplace_back(handler, "source_remove", OBSSourceRemoved, this);
		return;
	}
	// Losing either kind of activity removes the row. Activation of the source has a callback of
	// its own, because a source can become active while its audio is not.
	globalSignals.emplace_back(handler, "source_audio_activate", OBSSourceAdded, this);
	globalSignals.emplace_back(handler, "source_audio_deactivate", OBSSourceRemoved, this);
	globalSignals.emplace_back(handler, "source_activate", OBSSourceActivated, this);
	globalSignals.emplace_back(handler, "source_deactivate", OBSSourceRemoved, this);
}

void OBSBasicAdvAudio::OBSSourceAdded(void *data, calldata_t *params)
{
	post(data, params, &OBSBasicAdvAudio::SourceAdded);
}

void OBSBasicAdvAudio::OBSSourceRemoved(void *data, calldata_t *params)
{
	post(data, params, &OBSBasicAdvAudio::SourceRemoved);
}

void OBSBasicAdvAudio::OBSSourceActivated(void *data, calldata_t *params)
{
	auto *source = static_cast<obs_source_t *>(calldata_ptr(params, "source"));
	// Tested before posting, on the thread that raised the signal.
	if (source && obs_source_audio_active(source))
		post(data, params, &OBSBasicAdvAudio::SourceAdded);
}

bool OBSBasicAdvAudio::ConsiderSource(void *data, obs_source_t *source)
{
	auto *window = static_cast<OBSBasicAdvAudio *>(data);
	// With listInactive false, a source that is active but has its audio inactive is passed over;
	// with it true, having audio is enough.
	if (has_audio(source) &&
	    (window->listInactive || (obs_source_active(source) && obs_source_audio_active(source))))
		window->CreateRow(source);
	// True keeps the enumeration going, whether or not this source got a row.
	return true;
}

void OBSBasicAdvAudio::CreateRow(obs_source_t *source)
{
	// The same source can arrive from the enumeration and from a signal, or from two signals in
	// turn. The second call ends here.
	if (std::any_of(rows.begin(), rows.end(), [&](OBSAdvAudioCtrl *row) { return row->GetSource() == source; }))
		return;
	auto *row = new OBSAdvAudioCtrl(source);
	const QString name = row->objectName();
	// Finds the first row whose name sorts after the new one. With rows "Desktop" and "Mic", a new
	// "Game" goes in at index 1; when nothing sorts later, the row goes to the end. Equal names
	// keep their order of arrival.
	auto at = std::find_if(rows.begin(), rows.end(), [&](OBSAdvAudioCtrl *other) {
		return QString::localeAwareCompare(other->objectName(), name) > 0;
	});
	rows.insert(at, row);
	// The insertion shifts the rows behind it, so all of them are added to the grid again in
	// vector order.
	for (OBSAdvAudioCtrl *placed : rows)
		placed->AddToGrid(mainLayout);
}

void OBSBasicAdvAudio::SourceAdded(OBSSource source)
{
	if (has_audio(source))
		CreateRow(source);
}

// Serves deactivation as well as removal. A source without a row is ignored, which happens when it
// was filtered out earlier.
void OBSBasicAdvAudio::SourceRemoved(OBSSource source)
{
	if (!has_audio(source))
		return;
	auto found = std::find_if(rows.begin(), rows.end(),
				  [&](OBSAdvAudioCtrl *row) { return row->GetSource() == source.Get(); });
	if (found == rows.end())
		return;
	delete *found;
	rows.erase(found);
}

void OBSBasicAdvAudio::on_usePercent_toggled(bool checked)
{
	// The stored number is the one the constructor reads: 1 for percent, 0 for dB.
	const int unit = checked ? 1 : 0;
	for (OBSAdvAudioCtrl *row : rows)
		row->SetVolumeUnit(unit);
	if (config_t *global = global_config())
		config_set_int(global, "BasicWindow", "AdvAudioVolumeType", unit);
}

void OBSBasicAdvAudio::on_activeOnly_toggled(bool checked)
{
	SetListInactive(!checked);
}

void OBSBasicAdvAudio::on_closeButton_clicked()
{
	close();
}

void OBSBasicAdvAudio::SetListInactive(bool show)
{
	// An unchanged value keeps the present subscription and rows.
	if (show == listInactive)
		return;
	listInactive = show;
	// Switched before the rows change, so a source created during the enumeration below is not
	// missed.
	connectSet(show);
	if (show) {
		obs_enum_sources(ConsiderSource, this);
		SetIconsVisible(iconsVisible);
		return;
	}
	// Back to active sources only: rows are pruned with the activity test that ConsiderSource
	// uses. The iterator advances by hand only when a row is kept, since erase already returns the
	// next one.
	for (auto it = rows.begin(); it != rows.end();) {
		obs_source_t *source = (*it)->GetSource();
		if (obs_source_active(source) && obs_source_audio_active(source)) {
			++it;
			continue;
		}
		delete *it;
		it = rows.erase(it);
	}
}

void OBSBasicAdvAudio::SetIconsVisible(bool visible)
{
	// Rows carry no icon; the setting shows or hides the name header.
	iconsVisible = visible;
	if (nameHeader)
		nameHeader->setVisible(visible);
}
