/*
 * Builds the kinds of start failure and turns each into what the user sees. Only a warning can
 * lead to true, by asking whether to stream without multitrack video; a critical error is shown
 * and a cancel stays silent, both giving false.
 */
#include "multitrack-video-error.hpp"

#include "locale.hpp"

#include <host-api/live-controls.h>
#include <libwidgetkit/VTOAlertView.h>

MultitrackVideoError MultitrackVideoError::critical(QString message)
{
	return {Kind::Critical, std::move(message)};
}

MultitrackVideoError MultitrackVideoError::warning(QString message)
{
	return {Kind::Warning, std::move(message)};
}

MultitrackVideoError MultitrackVideoError::cancel()
{
	return {Kind::Cancel, {}};
}

bool MultitrackVideoError::presentToUser(QWidget *parent, const QString &multitrackVideoName) const
{
	switch (kind) {
	case Kind::Warning: {
		const QString text =
			message +
			lookup_text("FailedToStartStream.WarningRetryNonMultitrackVideo").arg(multitrackVideoName);
		// Any answer other than Yes counts as a refusal, and no button is the default.
		return VTOAlertView::question(parent, lookup_text("Output.StartStreamFailed"), text,
					      QDialogButtonBox::Yes | QDialogButtonBox::No,
					      QDialogButtonBox::NoButton) == QDialogButtonBox::Yes;
	}
	case Kind::Critical:
		vto_alert_error_message(parent, lookup_text("Output.StartStreamFailed"), message, QDialogButtonBox::Ok,
					QDialogButtonBox::Ok);
		return false;
	case Kind::Cancel:
		break;
	}
	return false;
}
