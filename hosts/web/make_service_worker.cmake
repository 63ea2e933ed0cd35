# Writes SITE_DIR/service_worker.js from TEMPLATE with the build's name (a hash of the
# contents of the page's files) and each file's own hash, so the browser sees a new
# service worker whenever any of them changes. Run after the page is built (hosts/web/CMakeLists.txt), or on a copy of it:
#   cmake -DSITE_DIR=DIR -DTEMPLATE=hosts/web/service_worker.js -P hosts/web/make_service_worker.cmake
set(files index.html page.js trevlo3.js trevlo3.wasm manifest.webmanifest icon-16.png icon-24.png
    icon-32.png icon-48.png icon-192.png icon-512.png)
set(hashes "")
set(listed "")
foreach(site_file ${files})
    file(SHA256 ${SITE_DIR}/${site_file} hash)
    string(APPEND hashes "${site_file} ${hash}\n")
    string(APPEND listed "'${site_file}': '${hash}', ")
endforeach()
string(STRIP "${listed}" TREVLO3_FILES)
string(SHA256 TREVLO3_BUILD "${hashes}")
string(SUBSTRING ${TREVLO3_BUILD} 0 16 TREVLO3_BUILD)
configure_file(${TEMPLATE} ${SITE_DIR}/service_worker.js @ONLY)
