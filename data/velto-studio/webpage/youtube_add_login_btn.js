// Run in YouTube's chat page once it has loaded: a signed-out viewer gets a
// button that signs in and comes back to this chat.
(function() {
	if (document.getElementById('velto-login-btn'))
		return;
	var button = document.createElement('button');
	button.id = 'velto-login-btn';
	button.textContent = "%%LOGIN_BTN%%";
	button.style.cssText = 'position:fixed;right:12px;bottom:12px;z-index:99999;padding:6px 14px;' +
		'border:0;border-radius:4px;background:#ff0000;color:#fff;font-size:13px;cursor:pointer;';
	button.addEventListener('click', function() {
		window.location.href = 'https://accounts.google.com/ServiceLogin?service=youtube&continue=' +
			decodeURIComponent('<-redirect-url->');
	});
	(document.body || document.documentElement).appendChild(button);
})();
