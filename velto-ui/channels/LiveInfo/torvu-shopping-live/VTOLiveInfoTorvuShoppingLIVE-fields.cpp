// The fields of the shopping-live dialog: each row shown from the prepared
// broadcast, what may be edited for a new and for a scheduled broadcast, the
// length limits, the start pickers and the write-back into the platform.

#include "VTOLiveInfoTorvuShoppingLIVE.h"

#include "VTOLiveInfoTorvuShoppingLIVEForm.h"

#include "VTOPlatformApi/VTOAPICommon.h"
#include "VTOPlatformApi/VTOPlatformApi.h"

#include <libwidgetkit/VTOAlertView.h>

#include <QDateTime>
#include <QSignalBlocker>

namespace {

// Both limits count code points, the unit truncateToLength works in, not QString's UTF-16 units.
constexpr int k_tsfl_title_max = 40;
constexpr int k_tsfl_summary_max = 15;

bool tsfl_isTest(const VTOLiveInfoTorvuShoppingLIVE::PrepareLiveInfo &info)
{
	return !info.isNowLiving && info.releaseLevel == QLatin1String("TEST");
}

} // namespace

// Counts Unicode code points, so a character stored as a surrogate pair counts once and is never
// split. With max 40, a text of 41 points is cut to 40 and gives true; one of exactly 40 is left
// untouched and gives false.
bool VTOLiveInfoTorvuShoppingLIVE::truncateToLength(QString &text, int max)
{
	const QList<uint> points = text.toUcs4();
	if (points.size() <= max)
		return false;
	text = QString::fromUcs4(reinterpret_cast<const char32_t *>(points.constData()), max);
	return true;
}

// Gives -1 for a text that is not in the list, such as the empty text refreshDateAndCombo sets for
// a new broadcast. Callers must not use the result as a list index unchecked.
int VTOLiveInfoTorvuShoppingLIVE::amPmIndexOf(const QString &text) const
{
	return static_cast<int>(ui->apButton->getAmPmTexts().indexOf(text));
}

void VTOLiveInfoTorvuShoppingLIVE::refreshTitle()
{
	QString title = m_prepareInfo.title;
	// The default title goes only into the field; m_prepareInfo.title stays empty until a save
	// writes the field's text to the platform.
	if (title.isEmpty())
		title = tr("torvushopping.liveinfo.default.title")
				.arg(m_platform ? m_platform->userInfo().nickname : QString());
	const bool isNew = m_prepareInfo.isNowLiving;
	// A schedule's title is shown at full length. Cutting it here would make isScheduleInfoChanged
	// see a difference the user never made.
	if (isNew)
		truncateToLength(title, k_tsfl_title_max);
	ui->lineEditTitle->setText(title);
	ui->lineEditTitle->setEnabled(isNew);
	ui->linkButton->setVisible(!isNew);
}

void VTOLiveInfoTorvuShoppingLIVE::refreshThumbnail()
{
	ui->thumbnailButton->setProperty("ignoreHover", !m_prepareInfo.isNowLiving);
	QString scaled;
	// The button may therefore hold the scaled copy's path instead of the original. Code that
	// compares the button's path with a record has to accept both, as prepareLiving and
	// isScheduleInfoChanged do.
	if (m_platform && m_platform->getScheduleImagePath(scaled, m_prepareInfo.thumbnailPath) && !scaled.isEmpty())
		ui->thumbnailButton->setImagePath(scaled);
	else
		ui->thumbnailButton->setImagePath(m_prepareInfo.thumbnailPath);
	// This is the state in which updateButtonState keeps OK disabled; the toast tells the user
	// about the test schedule.
	if (VTOPlatformApi::instance()->getLiveStatus() == VTOPlatformApi::PrepareLive && tsfl_isTest(m_prepareInfo))
		showToast(tr("torvushopping.liveinfo.choose.test.schedule.toast"));
}

void VTOLiveInfoTorvuShoppingLIVE::refreshSummary()
{
	const bool isNew = m_prepareInfo.isNowLiving;
	// Unlike the title, the summary is cut in m_prepareInfo itself, so the record and the field
	// agree afterwards.
	if (isNew)
		truncateToLength(m_prepareInfo.description, k_tsfl_summary_max);
	{
		// A loaded summary is cut without the alert of a typed one.
		const QSignalBlocker blocker(ui->summaryLineEdit);
		ui->summaryLineEdit->setText(m_prepareInfo.description);
	}
	ui->summaryLineEdit->setEnabled(isNew);
}

void VTOLiveInfoTorvuShoppingLIVE::refreshScheduleGuide()
{
	const bool scheduled = !m_prepareInfo.isNowLiving;
	ui->scheduleGuideLabel->setText(tr("TorvuShoppingLive.LiveInfo.Schedule.Live.Guide"));
	ui->scheduleGuideLabel->setVisible(scheduled);
	// A spacer already in a layout takes its new size only once the layout is invalidated, hence
	// the call below. Hidden guide and zero height go together, so no gap of 20 is left for a new
	// broadcast.
	ui->scheduleGuideSpacer->changeSize(0, scheduled ? 20 : 0, QSizePolicy::Minimum, QSizePolicy::Minimum);
	ui->verticalLayout->invalidate();
}

void VTOLiveInfoTorvuShoppingLIVE::refreshDateAndCombo()
{
	const bool isNew = m_prepareInfo.isNowLiving;
	ui->dateItemWidget->setVisible(!isNew);
	QDate date;
	QString dateText, hour, minute, amPm;
	ScheduleInfo schedule;
	// For a new broadcast this is skipped: date and texts stay empty, the pickers are cleared,
	// allSet is false and the combo shows no start time.
	if (!isNew && m_platform) {
		schedule = m_platform->findScheduleInfo(m_prepareInfo.scheduleId);
		VTOTorvuShoppingLIVEAPI::formatTimestamp(schedule.timeStamp, date, dateText, hour, minute, amPm);
	}
	ui->yearButton->setText(dateText);
	ui->yearButton->setDate(date);
	ui->hourButton->setText(hour);
	ui->minuteButton->setText(minute);
	ui->apButton->setText(amPm);

	const QString title = isNew ? tr("New") : m_prepareInfo.title;
	QString detail;
	const bool allSet = !ui->yearButton->text().isEmpty() && !ui->hourButton->text().isEmpty() &&
			    !ui->minuteButton->text().isEmpty() && !ui->apButton->text().isEmpty();
	if (allSet)
		detail = formatShortTime(int(schedule.timeStamp));
	ui->scheCombox->setTitleDetailAndBadge(title, detail, tsfl_isTest(m_prepareInfo));
	for (VTOShoppingCalenderCombox *button : {ui->yearButton, ui->hourButton, ui->minuteButton, ui->apButton})
		button->setEnabled(isNew);
}

void VTOLiveInfoTorvuShoppingLIVE::refreshSearchOption()
{
	if (m_prepareInfo.searchable)
		ui->radioButton_allow->setChecked(true);
	else
		ui->radioButton_disallow->setChecked(true);
	ui->radioButton_allow->setEnabled(m_prepareInfo.isNowLiving);
	ui->radioButton_disallow->setEnabled(m_prepareInfo.isNowLiving);
}

void VTOLiveInfoTorvuShoppingLIVE::refreshNotifyOption()
{
	// Checking one button is enough to show the choice; the save and the change test read only
	// sendRadioButton.
	if (m_prepareInfo.sendNotification)
		ui->sendRadioButton->setChecked(true);
	else
		ui->notSendRadioButton->setChecked(true);
	// For a new broadcast the choice stays open until the status is Living; for a schedule it is
	// locked at any time.
	if (m_prepareInfo.isNowLiving) {
		ui->notifyRadioButtonWidget->setEnabled(VTOPlatformApi::instance()->getLiveStatus() !=
							VTOPlatformApi::Living);
		return;
	}
	ui->notifyRadioButtonWidget->setEnabled(false);
	// Overrides the record's own choice for a test schedule. Since savePrepareInfoToPlatform reads
	// this button, the stored value becomes true as well.
	if (m_prepareInfo.releaseLevel == QLatin1String("TEST"))
		ui->sendRadioButton->setChecked(true);
}

// Redraws the dialog from m_prepareInfo after a switch. The product widget gets its mode and type
// before its products, and updateButtonState comes last because it reads the fields filled above.
void VTOLiveInfoTorvuShoppingLIVE::refreshAllFields()
{
	refreshTitle();
	refreshThumbnail();
	refreshSummary();
	refreshScheduleGuide();
	ui->searchIcon->setVisible(m_prepareInfo.isNowLiving);
	ui->helpLabel->setVisible(m_prepareInfo.isNowLiving);
	ui->productWidget->setIsScheduleLive(!m_prepareInfo.isNowLiving);
	ui->productWidget->setCurrentProductType(m_prepareInfo.productType);
	ui->productWidget->setProducts(m_prepareInfo.shoppingProducts, true);
	refreshDateAndCombo();
	refreshSearchOption();
	refreshNotifyOption();
	updateButtonState();
}

// Builds a fresh record: what the user can edit is read from the widgets, the rest is carried over
// from m_prepareInfo, which itself is not changed. A field added to PrepareLiveInfo must be copied
// here too, or each save resets it to its default.
void VTOLiveInfoTorvuShoppingLIVE::savePrepareInfoToPlatform()
{
	if (!m_platform)
		return;
	PrepareLiveInfo info;
	info.title = ui->lineEditTitle->text();
	info.thumbnailPath = ui->thumbnailButton->getImagePath();
	info.standByImage = m_prepareInfo.standByImage;
	info.isNowLiving = m_prepareInfo.isNowLiving;
	info.scheduleId = m_prepareInfo.scheduleId;
	info.isPlanning = m_prepareInfo.isPlanning;
	info.shareUrl = m_prepareInfo.shareUrl;
	info.releaseLevel = m_prepareInfo.releaseLevel;
	info.externalExposeAgreementStatus = m_prepareInfo.externalExposeAgreementStatus;
	info.liveType = m_prepareInfo.liveType;
	info.shoppingProducts = ui->productWidget->allProducts();
	info.productType = ui->productWidget->currentProductType();
	info.searchable = ui->radioButton_allow->isChecked();
	info.sendNotification = ui->sendRadioButton->isChecked();
	info.startDate = ui->yearButton->getDate();
	info.startDateText = ui->yearButton->text();
	info.startHour = ui->hourButton->text();
	info.startMinute = ui->minuteButton->text();
	info.startAmPmIndex = amPmIndexOf(ui->apButton->text());
	info.description = ui->summaryLineEdit->text();
	// Depends on the request type the button handlers set before prepareLiving. A new broadcast
	// going live is stored as type 1 and "REAL", its rehearsal as type 2 and "TEST"; a schedule
	// gets the live type but keeps its own release level.
	if (m_prepareLivingType == GoLivePrepareRequest) {
		info.liveType = 1;
		if (info.isNowLiving)
			info.releaseLevel = QStringLiteral("REAL");
	} else if (m_prepareLivingType == RehearsalPrepareRequest) {
		info.liveType = 2;
		if (info.isNowLiving)
			info.releaseLevel = QStringLiteral("TEST");
	}
	m_platform->setPrepareLiveInfo(info);
}

void VTOLiveInfoTorvuShoppingLIVE::onTitleEdited()
{
	if (m_prepareInfo.isNowLiving) {
		QString text = ui->lineEditTitle->text();
		// A pasted title of 45 code points is cut to its first 40 and the alert shown. The blocker
		// keeps this setText from emitting another change signal.
		if (truncateToLength(text, k_tsfl_title_max)) {
			{
				const QSignalBlocker blocker(ui->lineEditTitle);
				ui->lineEditTitle->setText(text);
			}
			VTOAlertView::warning(this, tr("Alert.Title"),
					      tr("LiveInfo.Title.Length.Check.arg")
						      .arg(k_tsfl_title_max)
						      .arg(tr("Channels.torvu_shopping_live")),
					      QDialogButtonBox::Ok, QDialogButtonBox::Ok);
		}
	}
	updateButtonState();
}

void VTOLiveInfoTorvuShoppingLIVE::onSummaryEdited()
{
	if (m_prepareInfo.isNowLiving) {
		QString text = ui->summaryLineEdit->text();
		// Works as for the title, with 15 as the limit; a schedule's summary is not checked.
		if (truncateToLength(text, k_tsfl_summary_max)) {
			{
				const QSignalBlocker blocker(ui->summaryLineEdit);
				ui->summaryLineEdit->setText(text);
			}
			VTOAlertView::warning(this, tr("Alert.Title"), tr("torvushopping.liveinfo.max.summary.length"),
					      QDialogButtonBox::Ok, QDialogButtonBox::Ok);
		}
	}
	updateButtonState();
}

void VTOLiveInfoTorvuShoppingLIVE::onDateClicked(const QDate &date)
{
	m_prepareInfo.startDate = date;
	QString text;
	// The day is taken at local midnight only to get seconds for formatDate. Text and date are
	// both set because they are read separately: the text by isScheduleInfoChanged, the date by
	// the start check in prepareLiving.
	VTOTorvuShoppingLIVEAPI::formatDate(QDateTime(date, QTime(0, 0)).toSecsSinceEpoch(), text);
	ui->yearButton->setText(text);
	ui->yearButton->setDate(date);
	updateButtonState();
}
