/*
 * Shows terms as a web page and asks for consent with two buttons. Agree starts disabled; setURL
 * opens the page with a script that sends a message once it has loaded, and that message enables
 * the button. Either button goes through answer(), which marks the question as answered, closes
 * the browser and ends the dialog. An address that is refused leaves Decline as the only answer.
 */
#include "VTOShoppingRhythmicity.h"

#include "VTOTorvuShoppingLIVEProductDialogView-common.h"
#include "log/log-wrappers.hpp"

#include <host-api/source-names.h>
#include <libwebview/browser.h>
#include <libwidgetkit/VTOStyle.h>

#include <QCloseEvent>
#include <QJsonObject>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>

namespace {

// The page's own script reports its load; the browser's error page for an
// address that did not load is not a web page and so never does.
constexpr const char k_loaded_message[] = "vtoRhythmicityPageLoaded";
// The message name is written out again inside the script and has to stay equal to
// k_loaded_message, or Agree is never enabled.
constexpr const char k_loaded_script[] = "window.addEventListener('load', function() {"
					 " if (location.protocol === 'http:' || location.protocol === 'https:')"
					 " window.sendToVelto('vtoRhythmicityPageLoaded', {}); });";

QString formatLineHeight(const QString &text, int lineHeight)
{
	QString body = text;
	body.replace(QLatin1Char('\n'), QLatin1String("<br/>"));
	// The line height is filled in first, so a "%1" within the text stays as it is.
	return QStringLiteral("<p style=\"line-height:%1px\">%2<p>").arg(lineHeight).arg(body);
}

// Makes a button with a title above a wrapped subtitle, built from two labels because a
// QPushButton does not wrap its own text. Both strings are translation keys, looked up in the
// context that tr() uses for the class.
QPushButton *twoLineButton(QWidget *parent, const char *name, const char *title, const char *subtitle)
{
	auto *button = new QPushButton(parent);
	button->setObjectName(QLatin1String(name));
	button->setFlat(true);
	button->setAutoDefault(false);
	auto *layout = new QVBoxLayout(button);
	layout->setContentsMargins(8, 10, 8, 0);
	layout->setSpacing(3);
	auto *line1 = new QLabel(QCoreApplication::translate("VTOShoppingRhythmicity", title), button);
	line1->setObjectName(QStringLiteral("buttonLine1"));
	line1->setAlignment(Qt::AlignCenter);
	auto *line2 = new QLabel(QCoreApplication::translate("VTOShoppingRhythmicity", subtitle), button);
	line2->setObjectName(QStringLiteral("buttonLine2"));
	line2->setAlignment(Qt::AlignTop | Qt::AlignHCenter);
	line2->setWordWrap(true);
	layout->addWidget(line1);
	layout->addWidget(line2);
	layout->addStretch();
	// The labels cover the button, so they let the mouse through; otherwise clicks on the text
	// could miss it.
	for (QLabel *line : {line1, line2})
		line->setAttribute(Qt::WA_TransparentForMouseEvents);
	return button;
}

} // namespace

VTOShoppingRhythmicity::VTOShoppingRhythmicity(QWidget *parent) : VTODialogView(parent)
{
	vto_set_css(this, {QStringLiteral("VTOShoppingRhythmicity")});
	QWidget *root = content() ? content() : this;
	root->setObjectName(QStringLiteral("VTOShoppingRhythmicity"));
	auto *layout = new QVBoxLayout(root);
	layout->setObjectName(QStringLiteral("verticalLayout"));
	layout->setSpacing(0);
	layout->setContentsMargins(24, 22, 24, 25);
	const QString language = vto_get_current_language();
	auto *title = new QLabel(root);
	title->setObjectName(QStringLiteral("topTitleLabel"));
	title->setAlignment(Qt::AlignCenter);
	title->setText(formatLineHeight(tr("torvushopping.liveinfo.rhythmicit.title"), 26));
	layout->addWidget(title);
	layout->addSpacing(7);
	auto *subtitle = new QLabel(root);
	subtitle->setObjectName(QStringLiteral("subTitleLabel"));
	subtitle->setAlignment(Qt::AlignCenter);
	subtitle->setWordWrap(true);
	subtitle->setText(formatLineHeight(tr("torvushopping.liveinfo.rhythmicit.subtitle"), 18));
	layout->addWidget(subtitle);
	layout->addSpacing(20);
	m_pageHolder = new QWidget(root);
	m_pageHolder->setObjectName(QStringLiteral("cefBackView"));
	m_pageHolder->setMinimumHeight(160);
	auto *pageLayout = new QVBoxLayout(m_pageHolder);
	pageLayout->setObjectName(QStringLiteral("verticalLayout_2"));
	pageLayout->setSpacing(0);
	pageLayout->setContentsMargins(0, 0, 0, 0);
	// The stretch factor gives the page the height that the texts and buttons leave over.
	layout->addWidget(m_pageHolder, 1);
	layout->addSpacing(10);
	auto *buttons = new QHBoxLayout();
	buttons->setObjectName(QStringLiteral("horizontalLayout_2"));
	buttons->setSpacing(10);
	m_agreeButton = twoLineButton(root, "agreeButton", "torvushopping.liveinfo.rhythmicit.accept.title",
				      "torvushopping.liveinfo.rhythmicit.accept.subtitle");
	m_declineButton = twoLineButton(root, "declineButton", "torvushopping.liveinfo.rhythmicit.decline.title",
					"torvushopping.liveinfo.rhythmicit.decline.subtitle");
	buttons->addWidget(m_agreeButton);
	buttons->addWidget(m_declineButton);
	layout->addLayout(buttons);
	// The language is stored as a dynamic property, which style sheet rules can match to adjust
	// texts per language.
	for (QWidget *w : {static_cast<QWidget *>(title), static_cast<QWidget *>(subtitle),
			   static_cast<QWidget *>(m_agreeButton), static_cast<QWidget *>(m_declineButton)})
		w->setProperty("lang", language);
	// Only the page's loaded message enables this again.
	m_agreeButton->setEnabled(false);
	// The two handlers are plain methods, not declared as slots, so they are connected here by
	// pointer and not by object name.
	connect(m_agreeButton, &QPushButton::clicked, this, &VTOShoppingRhythmicity::on_agreeButton_clicked);
	connect(m_declineButton, &QPushButton::clicked, this, &VTOShoppingRhythmicity::on_declineButton_clicked);

	setWindowTitle(tr("Alert.Title"));
	setResizeEnabled(false);
	// The height follows the language: 440 for Korean, 500 for Indonesian and 474 for the others,
	// at a constant width of 410.
	const int height = language == QLatin1String("ko-KR") ? 440 : language == QLatin1String("id-ID") ? 500 : 474;
	setFixedSize(410, height);
}

// The page needs no delete here: adding it to the holder's layout makes it a child of the holder,
// which Qt destroys with the dialog.
VTOShoppingRhythmicity::~VTOShoppingRhythmicity() = default;

void VTOShoppingRhythmicity::setURL(const QString &url)
{
	const QUrl address(url);
	// The scheme alone is not enough: an https address with an empty host is refused too, and then
	// no page is created.
	const QString scheme = address.scheme().toLower();
	// The address comes from the downloaded policy: no other scheme is opened.
	if (!address.isValid() || (scheme != QLatin1String("http") && scheme != QLatin1String("https")) ||
	    address.host().isEmpty()) {
		log_warn(false, "VTOShoppingRhythmicity", __FILE__, __LINE__,
			 "the terms page is not a web address; it is not shown");
		return;
	}
	vto::browser::Params params;
	params.url = url;
	params.parent = m_pageHolder;
	params.backgroundColor = QColor(17, 17, 17, 255);
	params.css = QStringLiteral("html, body { background-color: #111111; }");
	params.showAtLoadEnded = true;
	params.script = QLatin1String(k_loaded_script);
	// The callback belongs to the browser and may run after the button is gone, so it holds a
	// guarded pointer that turns null then.
	QPointer<QPushButton> agree = m_agreeButton;
	params.messageReceived = [agree](vto::browser::IBrowser *, const QString &type, const QJsonObject &) {
		if (agree && type == QLatin1String(k_loaded_message))
			agree->setEnabled(true);
	};
	m_page = vto::browser::newBrowserWidget(params, {});
	// If no browser widget could be made, no message arrives and Agree stays disabled.
	if (m_page)
		m_pageHolder->layout()->addWidget(m_page);
}

void VTOShoppingRhythmicity::closeEvent(QCloseEvent *event)
{
	// Only Agree or Decline answers the question.
	if (!m_answered) {
		event->ignore();
		return;
	}
	// QDialog's close handling calls reject() on a visible dialog and ignores the close if it is
	// still visible afterwards. As reject() does nothing here, the dialog has to be hidden first.
	hide();
	if (vto::browser::IBrowser *browser = vto::browser::browserOf(m_page))
		browser->close();
	VTODialogView::closeEvent(event);
}

void VTOShoppingRhythmicity::reject()
{
	// Escape: the question stays until a button answers it.
}

void VTOShoppingRhythmicity::on_agreeButton_clicked()
{
	answer(QDialog::Accepted);
}

void VTOShoppingRhythmicity::on_declineButton_clicked()
{
	answer(QDialog::Rejected);
}

void VTOShoppingRhythmicity::answer(int result)
{
	// The flag comes first, so that a close event caused by done() is not ignored. The browser is
	// closed explicitly because done() hides the dialog and does not by itself destroy the page.
	m_answered = true;
	if (vto::browser::IBrowser *browser = vto::browser::browserOf(m_page))
		browser->close();
	done(result);
}
