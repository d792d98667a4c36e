#pragma once
// Records and enumerations that the host library's front-end callbacks pass
// between the studio and its plug-ins.

#include <QHash>
#include <QList>
#include <QMap>
#include <QString>
#include <QVariant>

#include <functional>

// Front-end classes the callbacks hand out by pointer; the front end owns them.
class ITextMotionTemplateHelper;
class VTOLaunchWizardView;
// One resource item of the scene-template library, as the template browser
// passes it to installation.
class SceneTemplateItem;
namespace vto {
class IPropertyModel;
}

// What the application-update check found.
enum vto_check_update_result_t : int {
	VTO_CHECK_UPDATE_UNKNOWN = 0,
	// The request failed or its answer was unreadable.
	VTO_CHECK_UPDATE_FAILED = 1,
	VTO_CHECK_UPDATE_CANCELED = 2,
	VTO_CHECK_UPDATE_AVAILABLE = 3,
	VTO_CHECK_UPDATE_NONE = 4,
};

// The contact-us inquiry's kind; the values are the dialog's button ids.
enum VTO_CONTACTUS_QUESTION_TYPE : int {
	VTO_CONTACTUS_QUESTION_ERROR = 0,
	VTO_CONTACTUS_QUESTION_ADVICE = 1,
	VTO_CONTACTUS_QUESTION_CONSULT = 2,
};

// How the contact-us upload ended.
enum vto_upload_file_result_t : int {
	VTO_UPLOAD_FILE_UNKNOWN = 0,
	VTO_UPLOAD_FILE_SUCCESS = 1,
	VTO_UPLOAD_FILE_FAILED = 2,
	VTO_UPLOAD_FILE_EMAIL_REFUSED = 3,
	VTO_UPLOAD_FILE_FORMAT_REFUSED = 4,
	VTO_UPLOAD_FILE_TOO_MANY = 5,
};

// What a login browser's page check decides after each load.
enum VTOResultCheckingResult : int {
	// Done: the dialog ends accepted.
	VTOResultCheckingAccept = 0,
	VTOResultCheckingContinue = 1,
	// Done: the dialog ends rejected.
	VTOResultCheckingReject = 2,
};

// Fills the result from the page just loaded and its cookies.
using vto_result_checker = std::function<VTOResultCheckingResult(QHash<QString, QVariant> &result, const QString &url,
								 const QMap<QString, QString> &cookies)>;

// A side-bar button of the main frame, in the order the buttons were added.
struct vto_side_bar_button_info {
	// A WindowConfigEnum::FeatureId.
	int id = 0;
	// Whether the button's window is shown.
	bool shown = false;
	QString text;
};

// A preset RTMP destination the back end's policy offers.
struct vto_rtmp_destination {
	QString streamName;
	QString rtmpUrl;
	bool exposure = false;
	int order = 0;
};
// Ordered by "order"; implicitly shared, so a copy handed out is cheap.
using vto_rtmp_destinations = QList<vto_rtmp_destination>;
