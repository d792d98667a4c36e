// The guide: the address other devices open, and the chat itself beside it.
(function () {
  RemoteChat.translate(document);
  var q = RemoteChat.query;
  var chat = new URL(q.get("chatPageUrl") || "index.html", location.href);
  chat.search = new URLSearchParams({ wsip: q.get("wsip") || "", wsport: q.get("wsport") || "", lang: RemoteChat.lang }).toString();
  var address = document.getElementById("address");
  address.textContent = chat.href;
  document.getElementById("chat").src = chat.href;
  var copy = document.getElementById("copy");
  copy.addEventListener("click", function () {
    var range = document.createRange();
    range.selectNodeContents(address);
    var selection = window.getSelection();
    selection.removeAllRanges();
    selection.addRange(range);
    var done = function () { copy.textContent = RemoteChat.text("copied"); };
    if (navigator.clipboard && window.isSecureContext) navigator.clipboard.writeText(chat.href).then(done, done);
    else { document.execCommand("copy"); done(); }
  });
})();
