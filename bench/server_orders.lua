-- wrk's side of bench/server_rate.py: each connection sends orders that
-- were signed in advance, one a line of the file named by the first
-- argument as "SIGNATURE<TAB>BODY", each once; the threads take the lines
-- in turn. With a third argument, the lines go to that path instead, and
-- a line with no signature before its tab (an activation) sends none. At the end it prints one line of JSON: the requests, the
-- answers that were not 200, and the latencies' p50 and p99 in
-- microseconds.
local threads = {}
local next_thread = 0

function setup(thread)
    thread:set("number", next_thread)
    next_thread = next_thread + 1
    table.insert(threads, thread)
end

function init(args)
    local count = tonumber(args[2])
    local path = args[3] or "/v1/orders"
    requests = {}
    failed = 0
    local line_number = 0
    for line in io.lines(args[1]) do
        if line_number % count == number then
            local tab = line:find("\t", 1, true)
            local headers = {["Content-Type"] = "application/json"}
            if tab > 1 then headers["VornCrypt-Signature"] = line:sub(1, tab - 1) end
            table.insert(requests, wrk.format("POST", path, headers, line:sub(tab + 1)))
        end
        line_number = line_number + 1
    end
    sent = 0
end

function request()
    sent = sent + 1
    -- Past the last line the first comes again, and is refused as a
    -- replay: the count of those shows that the file was too short.
    return requests[(sent - 1) % #requests + 1]
end

function response(status, headers, body)
    if status ~= 200 then failed = failed + 1 end
end

function done(summary, latency, requests)
    local not_ok = 0
    for _, thread in ipairs(threads) do not_ok = not_ok + thread:get("failed") end
    io.write(string.format(
        '{"requests": %d, "not_ok": %d, "errors": %d, "seconds": %f, "p50": %d, "p99": %d}\n',
        summary.requests, not_ok,
        summary.errors.connect + summary.errors.read + summary.errors.write +
            summary.errors.timeout,
        summary.duration / 1e6, latency:percentile(50), latency:percentile(99)))
end
