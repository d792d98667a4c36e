/*
 * Shows the signed-in account inside the settings dialog and turns its buttons into dialog
 * results. The constructor fills the widgets once from the login user info, and the full nickname
 * is kept so that it can be elided afresh for each new width. Log-out and deletion share one
 * Yes/No question, while an accepted password change ends the dialog with the log-out result
 * without asking again. A namespace-level initializer registers the maker through which settings
 * dialogs get this view.
 */
#include "VTOSettingGeneralView.h"
#include "ui_VTOSettingGeneralView.h"

#include "VTOChangePasswordView.h"
#include "channels/ChannelsDataApi/ChannelCommonFunctions.h"
#include "frontend-api/VTOLoginUserInfo.h"
#include "log/log-wrappers.hpp"
#include "settings-account-view.hpp"
#include "window-basic-settings.hpp"

#include <host-api/user-thumbnail.h>
#include <libjournal/journal.h>
#include <libwidgetkit/ChannelDefines.h>
#include <libwidgetkit/VTOAlertView.h>
#include <libwidgetkit/VTOImages.h>
#include <libwidgetkit/VTOViews.h>

#include <QCoreApplication>
#include <QFileInfo>
#include <QFontMetrics>
#include <QPainter>
#include <QPixmap>
#include <QPointer>
#include <QSvgRenderer>

#include <cmath>

namespace {

constexpr const char *k_account_module = "main/setting";
// Used for email accounts, and for others when no downloaded picture is on disk. Its .svg ending
// makes setRoundIcon draw it instead of fetching the user's thumbnail.
const QString k_blank_profile = QStringLiteral(":/resource/images/sns-profile/img-setting-profile-blank.svg");
// Pixels taken off the page width before the nickname is fitted: a width of 500 leaves 320 for the
// name.
constexpr int k_nickname_reserve = 180;

// Looks the key up in this view's translation context; a key without a translation comes back
// unchanged as the text.
QString account_text(const char *key)
{
	return QCoreApplication::translate("VTOSettingGeneralView", key);
}

// Null when the top-level window is not an OBSBasicSettings, so callers check before ending it.
OBSBasicSettings *settings_dialog_of(QWidget *view)
{
	return qobject_cast<OBSBasicSettings *>(vto_get_toplevel_view(view));
}

// Every settings dialog, a bare base window's too, shows the account once
// the library is in.
[[maybe_unused]] const bool g_account_view_registered = [] {
	set_settings_account_view_maker([](QWidget *parent) { return new VTOSettingGeneralView(parent); });
	return true;
}();

} // namespace

VTOSettingGeneralView::VTOSettingGeneralView(QWidget *parent) : QWidget(parent), ui(new Ui::VTOSettingGeneralView)
{
	// Besides creating the widgets, this connects the on_<object name>_clicked slots by name, so
	// renaming a button in the form silently cuts off its slot.
	ui->setupUi(this);
	showUserInfo();
}

// Defined here, where the Ui class is complete: unique_ptr can't delete the type the header only
// forward-declares.
VTOSettingGeneralView::~VTOSettingGeneralView() = default;

void VTOSettingGeneralView::showUserInfo()
{
	const VTOLoginUserInfo *user = VTOLoginUserInfo::instance();
	ui->userCode->setText(user->getUserCode());
	QString picture = k_blank_profile;
	if (user->getAuthType() == QLatin1String("email")) {
		ui->email->setText(user->getEmail());
	} else {
		// The path mostly serves to tell that a picture exists: for a non-SVG path setRoundIcon
		// takes the pixels from the thumbnail call, not from this file.
		const QString downloaded = vto_velto_user_thumbnail_path();
		if (!downloaded.isEmpty() && QFileInfo::exists(downloaded))
			picture = downloaded;
		ui->email->hide();
		ui->pushButton_change_pwd->hide();
		ui->horizontalLayout_2->addStretch();

		// Lower case because resource paths are case-sensitive: "Foo" becomes img-foo-profile.
		const QString loginName = user->getLoginName().toLower();
		if (user->getAuthType().toLower() == QLatin1String("wumpa")) {
			ui->userIconLabel->setPlatformIcon(
				QStringLiteral(":/resource/images/sns-profile/img-%1-profile.png").arg(loginName),
				QSize(136, 136));
		} else {
			const QString serviceName = user->getZORPServiceName();
			const QString serviceIcon =
				getPlatformImageFromName(serviceName, TagIcon, QString(), QStringLiteral(".*profile"));
			// The default tag names no service: the login name's picture says more.
			if (!serviceName.isEmpty() && !serviceIcon.isEmpty() &&
			    serviceIcon != channel_data::g_tagIcon && QFileInfo::exists(serviceIcon))
				ui->userIconLabel->setPlatformPixmap(QPixmap(serviceIcon));
			else if (!loginName.isEmpty())
				ui->userIconLabel->setPlatformIcon(
					QStringLiteral(":/resource/images/sns-profile/img-%1-profile.svg")
						.arg(loginName),
					QSize(136, 136));
		}
	}
	setRoundIcon(ui->userIconLabel, picture, QSize(110, 110));
	// Kept whole, since the label's own text may later be a shortened form.
	nickname = user->getNickname();
	ui->nickName->setText(nickname);
}

void VTOSettingGeneralView::setRoundIcon(QLabel *label, const QString &imagePath, const QSize &size)
{
	if (!label)
		return;
	// Works at four times the target size, 440x440 for a 110x110 icon, so that the final downscale
	// smooths the circle's edge.
	const QSize canvasSize(int(std::lround(size.width() * 4.0)), int(std::lround(size.height() * 4.0)));
	QPixmap canvas(canvasSize);
	if (imagePath.contains(QLatin1String(".svg"))) {
		// A new QPixmap's contents are undefined, so it is cleared before an SVG with see-through
		// areas is drawn on it.
		canvas.fill(Qt::transparent);
		QSvgRenderer renderer(imagePath);
		QPainter painter(&canvas);
		renderer.render(&painter, QRectF(QPointF(0, 0), QSizeF(canvasSize)));
	} else if (!vto_get_velto_user_thumbnail(canvas)) {
		canvas.fill(Qt::transparent);
	}
	// Brings a thumbnail of another size to the canvas size before masking. The aspect ratio is
	// not kept, so a picture that isn't square is stretched.
	canvas = canvas.scaled(canvasSize, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
	canvas = vto_shared_circle_mask_image(canvas);
	label->setPixmap(canvas.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
}

void VTOSettingGeneralView::elideNickName(int width)
{
	// Measures the full nickname, not the label's text, so a name cut at a narrow width comes back
	// whole when the page widens.
	const int room = width - k_nickname_reserve;
	const QFontMetrics metrics(ui->nickName->font());
	if (metrics.horizontalAdvance(nickname) > room)
		ui->nickName->setText(metrics.elidedText(nickname, Qt::ElideRight, room));
	else
		ui->nickName->setText(nickname);
}

// The results 3 and 4 differ from QDialog's Rejected (0) and Accepted (1), so the caller can tell
// them from an ordinary close. Without a settings dialog the question is still shown, but Yes then
// ends nothing.
void VTOSettingGeneralView::confirmAndEnd(const char *messageKey, int result)
{
	OBSBasicSettings *settings = settings_dialog_of(this);
	const int answer =
		VTOAlertView::information(settings, account_text("Confirm"), account_text(messageKey),
					  QDialogButtonBox::Yes | QDialogButtonBox::No, QDialogButtonBox::Yes);
	if (answer == QDialogButtonBox::Yes && settings) {
		settings->setResult(result);
		settings->done(result);
	}
}

void VTOSettingGeneralView::on_pushButton_logout_clicked()
{
	vto_ui_step(false, k_account_module, " logout Button", "Click", __FILE__, __LINE__);
	confirmAndEnd("main.message.logout_alert", k_result_logout);
	log_debug(false, k_account_module, __FILE__, __LINE__, "VTOSettingGeneralView::on_pushButton_logout_clicked");
}

void VTOSettingGeneralView::on_pushButton_del_account_clicked()
{
	vto_ui_step(false, k_account_module, " del account Button", "Click", __FILE__, __LINE__);
	confirmAndEnd("setting.account.note.confirmSignout", k_result_delete_account);
	log_debug(false, k_account_module, __FILE__, __LINE__,
		  "VTOSettingGeneralView::on_pushButton_del_account_clicked");
}

void VTOSettingGeneralView::on_pushButton_change_pwd_clicked()
{
	vto_ui_step(false, k_account_module, " change password  Button", "Click", __FILE__, __LINE__);
	// The password dialog runs its own event loop, during which the settings dialog could be
	// destroyed; QPointer turns null then, and the check after exec() sees it.
	QPointer<OBSBasicSettings> settings = settings_dialog_of(this);
	{
		VTOChangePasswordView dialog(settings);
		if (dialog.exec() == QDialog::Accepted && settings) {
			settings->setResult(k_result_logout);
			settings->done(k_result_logout);
		}
	}
	log_debug(false, k_account_module, __FILE__, __LINE__,
		  "VTOSettingGeneralView::on_pushButton_change_pwd_clicked");
}
