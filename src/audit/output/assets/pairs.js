(function () {
  // The pairs' table of answer-audit similar: filters kept in the address
  // (#score=0.8&group=any&folder=room3&decision=none) and sorting by a
  // click on a column's head. Each row carries what the filters read:
  // data-score, data-group ("" for none), data-decision ("" for none).
  var form = document.getElementById('pair-filters');
  var table = document.getElementById('pairs');
  if (!form || !table) return;
  var body = table.tBodies[0];
  var all = Array.prototype.slice.call(body.querySelectorAll('tr.pair'));
  var score = document.getElementById('score-filter');
  var group = document.getElementById('group-filter');
  var folder = document.getElementById('folder-filter');
  var decision = document.getElementById('decision-filter');
  var shown = document.getElementById('pairs-shown');
  var fields = { score: score, group: group, folder: folder, decision: decision };
  form.hidden = false;
  function keeps(row) {
    var least = parseFloat(score.value);
    if (!isNaN(least) && parseFloat(row.getAttribute('data-score')) < least) return false;
    var inGroup = row.getAttribute('data-group');
    if (group.value === 'any') { if (!inGroup) return false; }
    else if (group.value === 'none') { if (inGroup) return false; }
    else if (group.value && inGroup !== group.value) return false;
    var decided = row.getAttribute('data-decision');
    if (decision.value === 'none') { if (decided) return false; }
    else if (decision.value && decided !== decision.value) return false;
    var part = folder.value.toLowerCase();
    if (!part) return true;
    var paths = row.querySelectorAll('.path');
    for (var i = 0; i < paths.length; i++)
      if (paths[i].textContent.toLowerCase().indexOf(part) >= 0) return true;
    return false;
  }
  function apply() {
    var fresh = body.cloneNode(false), count = 0;
    for (var i = 0; i < all.length; i++) {
      if (keeps(all[i])) {
        fresh.appendChild(all[i]);
        count++;
      }
    }
    table.replaceChild(fresh, body);
    body = fresh;
    shown.textContent = count + ' of ' + all.length + ' shown';
  }
  function fromAddress() {
    var values = filtersInAddress();
    for (var name in fields) {
      var field = fields[name], value = values[name] || '';
      field.value = value;
      if (field.value !== value) field.value = '';
    }
    apply();
  }
  function toAddress() {
    var parts = [];
    for (var name in fields)
      if (fields[name].value) parts.push(name + '=' + encodeURIComponent(fields[name].value));
    try {
      history.replaceState(null, '', parts.length ? '#' + parts.join('&') : location.pathname);
    } catch (ignored) {}
    apply();
  }
  for (var name in fields) fields[name].addEventListener(fields[name].tagName === 'SELECT' ? 'change' : 'input', toAddress);
  window.addEventListener('hashchange', fromAddress);
  if (location.hash.length > 1 && location.hash.indexOf('=') > 0) fromAddress();
  var heads = table.tHead.rows[0].cells, order = {};
  for (var n = 0; n < all.length; n++) all[n].order = n;
  for (var h = 0; h < heads.length; h++) {
    if (!heads[h].getAttribute('data-sort')) continue;
    heads[h].tabIndex = 0;
    var sort = function (event) {
      if (event.type === 'keydown' && event.key !== 'Enter' && event.key !== ' ') return;
      event.preventDefault();
      var cell = event.currentTarget, numeric = cell.getAttribute('data-sort') === 'number';
      var column = cell.cellIndex;
      order[column] = !order[column];
      all.sort(function (a, b) {
        var x = a.cells[column].textContent, y = b.cells[column].textContent;
        var c = numeric ? (parseFloat(x) || 0) - (parseFloat(y) || 0) : (x < y ? -1 : x > y ? 1 : 0);
        if (c === 0) c = a.order - b.order;
        return order[column] ? c : -c;
      });
      for (var k = 0; k < heads.length; k++) heads[k].removeAttribute('aria-sort');
      cell.setAttribute('aria-sort', order[column] ? 'ascending' : 'descending');
      apply();
    };
    heads[h].addEventListener('click', sort);
    heads[h].addEventListener('keydown', sort);
  }
})();
