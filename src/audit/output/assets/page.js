(function () {
  document.addEventListener('keydown', function (event) {
    if (event.ctrlKey || event.metaKey || event.altKey || event.defaultPrevented) return;
    var typing = event.target.closest && event.target.closest('input, textarea, select, [contenteditable]');
    if (typing) return;
    var selector = { j: 'a[rel="next"]', n: 'a[rel="next"]', k: 'a[rel="prev"]', p: 'a[rel="prev"]',
                     i: 'a.to-index' }[event.key];
    var link = selector && document.querySelector(selector);
    if (link) {
      event.preventDefault();
      location.href = link.href;
    }
  });
})();
