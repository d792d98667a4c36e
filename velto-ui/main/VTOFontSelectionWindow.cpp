/*
 * Builds a picker of picture buttons and reports the clicked one through clickFontBtn. Each button
 * shows its picture by rewriting the style sheet of a child label whenever its checked or mouse
 * state changes. The window puts the buttons in a first row and a hidden flow layout, but in one
 * group, so a choice in either place clears the other. Receivers can read the font from the
 * button's "qtFamily" property.
 */
#include "VTOFontSelectionWindow.h"

#include "flow-layout.hpp"
#include "log/log-wrappers.hpp"

#include <libwidgetkit/VTOStyle.h>

#include <QButtonGroup>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QRegularExpression>
#include <QVBoxLayout>

namespace {

// An unfit name gives an empty path, which showImage() turns into an empty style sheet.
QString picture(const char *state, const QString &resourceName)
{
	if (!FontButton::isSafeResourceName(resourceName))
		return {};
	return QString::fromLatin1(":/resource/images/chatv2-source/btn_VELTOChat_%1_%2.svg")
		.arg(resourceName, QLatin1String(state));
}

} // namespace

bool FontButton::isSafeResourceName(const QString &name)
{
	// A closing parenthesis, brace or semicolon could end the url() or the rule the name is pasted
	// into, and two dots could lead out of the picture folder.
	static const QRegularExpression unsafe(QStringLiteral(R"([)};]|\.\.)"));
	return !name.isEmpty() && !unsafe.match(name).hasMatch();
}

FontButton::FontButton(const QString &resourceName, int width, int height, QWidget *parent)
	: QPushButton(parent), m_label(new QLabel(this)), m_normalImage(picture("normal", resourceName)),
	  m_overImage(picture("over", resourceName)), m_selectImage(picture("select", resourceName))
{
	m_label->setObjectName(QStringLiteral("fontBgmLabel"));
	// The label fills the button, so mouse events have to pass through it.
	m_label->setAttribute(Qt::WA_TransparentForMouseEvents);
	auto *layout = new QHBoxLayout(this);
	layout->setContentsMargins(0, 0, 0, 0);
	layout->setSpacing(0);
	layout->addWidget(m_label);
	showImage(m_normalImage);
	setStyleSheet(QStringLiteral("width:%1px;height:%2px;margin:0;padding:0;border:none;").arg(width).arg(height));
}

void FontButton::showImage(const QString &path)
{
	m_shown = path;
	m_label->setStyleSheet(path.isEmpty() ? QString()
					      : QStringLiteral("QLabel#fontBgmLabel{image:url(%1);}").arg(path));
}

// Qt calls this from setChecked() once the new state is stored, so a button checked in code or
// cleared by its group changes its picture without a mouse event.
void FontButton::checkStateSet()
{
	showImage(isChecked() ? m_selectImage : m_normalImage);
	QPushButton::checkStateSet();
}

// Only the picture changes here; the base class must still get the event, or pressing and checking
// would stop working.
bool FontButton::event(QEvent *event)
{
	switch (event->type()) {
	case QEvent::MouseButtonPress:
		showImage(m_selectImage);
		break;
	case QEvent::Enter:
		showImage(isChecked() ? m_selectImage : m_overImage);
		break;
	case QEvent::Leave:
		showImage(isChecked() ? m_selectImage : m_normalImage);
		break;
	default:
		break;
	}
	return QPushButton::event(event);
}

FontSelectionWindow::FontSelectionWindow(const QList<ChatFontInfo> &fonts, const QString &currentFamily,
					 QWidget *parent)
	: QFrame(parent)
{
	vto_add_css(this, {QStringLiteral("FontSelectionWindow")});
	auto *main = new QVBoxLayout;
	main->setContentsMargins(0, 0, 0, 5);
	main->setSpacing(10);
	auto *firstFrame = new QFrame(this);
	firstFrame->setWindowFlag(Qt::FramelessWindowHint);
	auto *first = new QHBoxLayout(firstFrame);
	first->setContentsMargins(0, 0, 0, 0);
	first->setSpacing(5);
	main->addWidget(firstFrame);
	auto *moreFrame = new QFrame(this);
	moreFrame->setObjectName(QStringLiteral("moreFrame"));
	moreFrame->setWindowFlag(Qt::FramelessWindowHint);
	auto *flow = new FlowLayout(moreFrame, 0, 5, 10);
	main->addWidget(moreFrame);
	moreFrame->hide();

	m_group = new QButtonGroup(this);
	connect(m_group, &QButtonGroup::idClicked, this, [this](int id) { emit clickFontBtn(m_group->button(id)); });
	// Too few fonts are only logged; the loop below works for any count, including none.
	if (fonts.size() < 5)
		log_error(false, "FontSelectionWindow", "velto-ui/main/VTOPropertiesExtraUI", __LINE__,
			  "init font count error");
	for (qsizetype i = 0; i < fonts.size(); ++i) {
		const ChatFontInfo &font = fonts.at(i);
		auto *button = new FontButton(font.resourceName, font.width, 35);
		button->setProperty("qtFamily", font.qtFamily);
		// The button must be checkable before setChecked(), which otherwise has no effect.
		button->setCheckable(true);
		button->setChecked(font.qtFamily == currentFamily);
		// With seven fonts, indexes 0 to 4 go to the first row and 5 and 6 to the hidden frame;
		// the layouts give the buttons their parent.
		if (i < 5)
			first->addWidget(button);
		else
			flow->addWidget(button);
		// The id is the font's index, which the idClicked handler turns back into the button.
		m_group->addButton(button, int(i));
	}
	flow->ShowAllItems();

	auto *more = new QPushButton(QString(), firstFrame);
	more->setObjectName(QStringLiteral("moreBtn"));
	auto *moreLayout = new QHBoxLayout(more);
	moreLayout->setContentsMargins(0, 0, 0, 0);
	auto *icon = new QLabel(more);
	icon->setObjectName(QStringLiteral("moreBtnIcon"));
	moreLayout->addWidget(icon, 0, Qt::AlignCenter);
	first->addWidget(more);
	first->addSpacerItem(new QSpacerItem(0, 0, QSizePolicy::Expanding, QSizePolicy::Fixed));
	// Opening is one-way: the button hides itself once the other fonts are shown.
	connect(more, &QPushButton::clicked, this, [main, moreFrame, more] {
		main->setContentsMargins(0, 0, 0, 0);
		moreFrame->show();
		more->hide();
	});
	setLayout(main);
}
