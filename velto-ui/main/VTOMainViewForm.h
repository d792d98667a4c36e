/*
 * A plain struct of pointers into one Qt widget tree, which setupUi creates and retranslateUi
 * labels. The struct has no destructor of its own: the tree goes with the frame, and the pointers
 * dangle once the frame is deleted.
 */
#pragma once
// The main frame's widget tree. Frames that the caption sees through are
// VTOTransparentForMouseEvents; every widget is a child of the frame.

#include <libwidgetkit/VTOTransparentForMouseEvents.h>

#include <QFrame>
#include <QLabel>

class QHBoxLayout;
class QPushButton;
class QScrollArea;
class QToolButton;
class QVBoxLayout;
class VTOBasicStatusBar;
class VTOLogo;

using VTOTransparentFrame = VTOTransparentForMouseEvents<QFrame>;
using VTOTransparentLabel = VTOTransparentForMouseEvents<QLabel>;

// The pointers are null until setupUi has run.
struct VTOMainViewForm {
	QVBoxLayout *verticalLayout_4 = nullptr;
	VTOTransparentFrame *vtoMainViewBorderFrame = nullptr;
	QVBoxLayout *mainLayout = nullptr;

	VTOTransparentFrame *titleBar = nullptr;
	QHBoxLayout *titleBarLayout = nullptr;
	QPushButton *menu = nullptr;
	VTOLogo *logo_update = nullptr;
	VTOTransparentLabel *devLabel = nullptr;
	QHBoxLayout *titleButtonLayout = nullptr;
	QToolButton *min = nullptr;
	QToolButton *maxres = nullptr;
	QToolButton *close = nullptr;

	QWidget *hline = nullptr;
	VTOTransparentFrame *body = nullptr;
	QFrame *channelsArea = nullptr;
	VTOTransparentFrame *content = nullptr;
	VTOBasicStatusBar *bottomArea = nullptr;

	VTOTransparentFrame *rightArea = nullptr;
	QPushButton *user = nullptr;
	QPushButton *studioMode = nullptr;
	QVBoxLayout *verticalLayout_fixed = nullptr;
	QScrollArea *scrollArea = nullptr;
	QWidget *side_bar_menus = nullptr;
	QVBoxLayout *verticalLayout_side_bar = nullptr;
	QLabel *label_separator_bottom = nullptr;
	QLabel *label_space = nullptr;
	QPushButton *discordBtn = nullptr;
	QPushButton *ResolutionBtn = nullptr;
	QPushButton *help = nullptr;
	QPushButton *settings = nullptr;

	// Meant for one call per frame; a second would build another tree and overwrite these
	// pointers.
	void setupUi(QFrame *frame);
	// Requires setupUi to have run, since it uses the buttons unchecked.
	void retranslateUi(QFrame *frame);
};
