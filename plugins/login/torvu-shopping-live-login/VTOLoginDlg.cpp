#include "VTOLoginDlg.h"

#include <host-api/frontend-callbacks.h>
#include <host-api/host-api.h>
#include <host-api/net-url-values.h>
#include <libjournal/journal.h>
#include <libwidgetkit/VTOStyle.h>

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QSpacerItem>
#include <QUrl>
#include <QVBoxLayout>

namespace {

constexpr const char *k_module = "TorvuShoppingLive-login";
const QString k_service = QStringLiteral("Torvu Shopping LIVE");

QString text(const char *key)
{
	return QCoreApplication::translate("VTOLoginDlg", key);
}

// A store page's query may carry a one-time login ticket.
QByteArray without_query(const QString &url)
{
	return QUrl(url).adjusted(QUrl::RemoveQuery | QUrl::RemoveFragment | QUrl::RemoveUserInfo).toString().toUtf8();
}

void get_store_login_url(QWidget *receiver, std::function<void(const QString &)> ok,
			 std::function<void(const QByteArray &)> fail)
{
	if (vto_frontend_callbacks *table = vto_frontend_get_callbacks()) {
		table->vto_torvushopping_get_store_login_url(receiver, std::move(ok), std::move(fail));
		return;
	}
	vto_warn(false, k_module, __FILE__, __LINE__, 0, "no front end: the store login url cannot be asked for");
	fail({});
}

void get_error_code_message(const QByteArray &body, QString &code, QString &message)
{
	if (vto_frontend_callbacks *table = vto_frontend_get_callbacks())
		table->vto_torvushopping_get_error_code_message(body, code, message);
}

} // namespace

void VTOLoginDlg::Form::setupUi(QWidget *content)
{
	if (content->objectName().isEmpty())
		content->setObjectName(QStringLiteral("VTOLoginDlg"));
	content->resize(400, 300);
	verticalLayout = new QVBoxLayout(content);
	verticalLayout->setObjectName(QStringLiteral("verticalLayout"));
	verticalLayout->setSpacing(0);
	verticalLayout->setContentsMargins(0, 0, 0, 55);
	verticalLayout->addItem(new QSpacerItem(20, 0, QSizePolicy::Minimum, QSizePolicy::Expanding));
	logoLabel = new QLabel(content);
	logoLabel->setObjectName(QStringLiteral("logoLabel"));
	verticalLayout->addWidget(logoLabel, 0, Qt::AlignHCenter);
	verticalLayout->addItem(new QSpacerItem(20, 4, QSizePolicy::Minimum, QSizePolicy::Fixed));
	messageLabel = new QLabel(content);
	messageLabel->setObjectName(QStringLiteral("messageLabel"));
	messageLabel->setAlignment(Qt::AlignCenter);
	verticalLayout->addWidget(messageLabel);
	verticalLayout->addItem(new QSpacerItem(20, 37, QSizePolicy::Minimum, QSizePolicy::Fixed));
	torvuLoginButton = new QPushButton(content);
	torvuLoginButton->setObjectName(QStringLiteral("torvuLoginButton"));
	verticalLayout->addWidget(torvuLoginButton, 0, Qt::AlignHCenter);
	verticalLayout->addItem(new QSpacerItem(20, 10, QSizePolicy::Minimum, QSizePolicy::Fixed));
	storeLoginButton = new QPushButton(content);
	storeLoginButton->setObjectName(QStringLiteral("storeLoginButton"));
	verticalLayout->addWidget(storeLoginButton, 0, Qt::AlignHCenter);
	retranslateUi();
}

void VTOLoginDlg::Form::retranslateUi()
{
	messageLabel->setText(text("message"));
	storeLoginButton->setText(text("StoreLogin"));
}

VTOLoginDlg::VTOLoginDlg(QWidget *parent) : VTODialogView(parent), m_form(std::make_unique<Form>())
{
	setHasMinButton(false);
	setHasMaxResButton(false);
	setHasHLine(false);
	setMoveInContent(true);
	setResizeEnabled(false);
	vto_add_css(this, {QStringLiteral("VTOLoginDlg")});
	m_form->setupUi(content());
	QMetaObject::connectSlotsByName(this);
	initSize(440, 340);

	auto *face = new QHBoxLayout(m_form->torvuLoginButton);
	face->setContentsMargins(0, 0, 0, 0);
	face->setSpacing(3);
	face->addStretch(1);
	auto *icon = new QLabel(m_form->torvuLoginButton);
	icon->setObjectName(QStringLiteral("icon"));
	face->addWidget(icon);
	auto *label = new QLabel(text("TorvuLogin"), m_form->torvuLoginButton);
	label->setObjectName(QStringLiteral("text"));
	face->addWidget(label);
	face->addStretch(1);
}

VTOLoginDlg::~VTOLoginDlg() = default;

void VTOLoginDlg::on_torvuLoginButton_clicked()
{
	vto_ui_step(false, k_module, "Torvu login button", "Click", __FILE__, __LINE__);
	m_loginUrl = VTONetUrlValues::CHANNEL_TORVU_SHOPPING_LIVE_TORVU_LOGIN_ACT();
	if (m_loginUrl.isEmpty())
		vto_warn(false, k_module, __FILE__, __LINE__, 0,
			 "no account login page is configured (torvushopping/torvu_login_url)");
	vto_info(false, k_module, __FILE__, __LINE__, 1, "login url with torvu: %s",
		 without_query(m_loginUrl).constData());
	accept();
}

void VTOLoginDlg::on_storeLoginButton_clicked()
{
	vto_ui_step(false, k_module, "Quill bay login button", "Click", __FILE__, __LINE__);
	QPointer<VTOLoginDlg> self(this);
	get_store_login_url(
		this,
		[self](const QString &url) {
			if (!self)
				return;
			self->m_loginUrl = url;
			vto_info(false, k_module, __FILE__, __LINE__, 1, "login url with quill bay: %s",
				 without_query(url).constData());
			self->accept();
		},
		[self](const QByteArray &body) {
			if (!self)
				return;
			self->activateWindow();
			VTOErrorHandler::ExtraData extra;
			extra.phase = QLatin1String(VTOErrPhaseChannel);
			extra.urlPath = VTONetUrlValues::CHANNEL_TORVU_SHOPPING_LIVE_GET_STORE_LOGIN_ACT();
			QString code;
			QString message;
			get_error_code_message(body, code, message);
			if (!code.isEmpty())
				extra.args.insert(QStringLiteral("errorCode"), code);
			if (!message.isEmpty())
				extra.args.insert(QStringLiteral("errorMessage"), message);
			VTOErrorHandler::instance()->showAlertByVeltoCode(
				30027, k_service, QStringLiteral("VELTOLoginFailedAgain"), extra, nullptr);
		});
}
