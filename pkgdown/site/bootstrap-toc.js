/* Table of contents for the site's pages: the Toc.init() that pkgdown's
 * pkgdown.js calls, written for Veltrisan's site because the library pkgdown
 * fetches for it (bootstrap-toc 1.0.1) is served by no package registry.
 * It builds the same markup: a Bootstrap 5 nav of the first two heading
 * levels in scope, giving ids to headings that lack one. */
(function () {
  'use strict';
  function slug(text, used) {
    var base = text.trim().toLowerCase().replace(/[^a-z0-9]+/g, '-').replace(/^-|-$/g, '') || 'section';
    var id = base;
    for (var i = 1; used[id] || document.getElementById(id); i++) id = base + '-' + i;
    used[id] = true;
    return id;
  }
  function navList() {
    var ul = document.createElement('ul');
    ul.className = 'nav nav-pills flex-column';
    return ul;
  }
  function item(heading) {
    var li = document.createElement('li');
    li.className = 'nav-item';
    var a = document.createElement('a');
    a.className = 'nav-link';
    a.href = '#' + heading.id;
    a.textContent = heading.getAttribute('data-toc-text') || heading.textContent.trim();
    li.appendChild(a);
    return li;
  }
  window.Toc = {
    init: function (opts) {
      var nav = opts.$nav && opts.$nav[0];
      if (!nav) return;
      var used = {};
      var headings = Array.prototype.filter.call(opts.$scope || [], function (h) {
        return !h.hasAttribute('data-toc-skip');
      });
      if (headings.length === 0) return;
      var top = Math.min.apply(null, headings.map(function (h) { return +h.tagName.charAt(1); }));
      var root = navList();
      var parent = null;
      headings.forEach(function (h) {
        var level = +h.tagName.charAt(1);
        if (level > top + 1) return;
        if (!h.id) h.id = slug(h.textContent, used);
        var li = item(h);
        if (level === top || parent === null) {
          root.appendChild(li);
          parent = li;
        } else {
          var sub = parent.querySelector('ul');
          if (!sub) parent.appendChild(sub = navList());
          sub.appendChild(li);
        }
      });
      nav.appendChild(root);
    }
  };
})();
